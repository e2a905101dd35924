#include "platform/cups/cups_devices.h"

#include "platform/cups/queue_format.h"

#include <cups/cups.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace lorvane::platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr const char* job_title = "Lorvane";

constexpr const char* no_answer = "the print server does not answer";
constexpr const char* unreachable = "the print server cannot be reached";
constexpr const char* given_up = "given up waiting for the print server";

// No password is ever asked for at the terminal: the screen is the program's.
const char* no_password(const char*, http_t*, const char*, const char*, void*) {
  return nullptr;
}

// A scheduler that goes away while a job is sent must fail the write, not end the program with
// SIGPIPE: the signal is held back in this thread while the library writes, and dropped.
class PipeSignalHeld {
 public:
  PipeSignalHeld() {
    sigemptyset(&pipe_);
    sigaddset(&pipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    sigset_t pending;
    sigpending(&pending);
    was_pending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~PipeSignalHeld() {
    sigset_t pending;
    sigpending(&pending);
    if (!was_pending_ && sigismember(&pending, SIGPIPE) == 1) {
      const timespec now{};
      sigtimedwait(&pipe_, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
  }
  PipeSignalHeld(const PipeSignalHeld&) = delete;
  PipeSignalHeld& operator=(const PipeSignalHeld&) = delete;

 private:
  sigset_t pipe_{};
  sigset_t previous_{};
  bool was_pending_ = false;
};

// A connection to the scheduler in which every step must be answered within the limit. Its waits
// are cut into polls, after each of which the hook is told and may give the wait up.
class Connection {
 public:
  Connection(const CupsServer& server, const CupsTimeouts& timeouts, const NetworkWaitHook& hook)
      : timeouts_(timeouts), hook_(hook) {
    cupsSetPasswordCB2(no_password, nullptr);
    const std::string host = server.host.empty() ? cupsServer() : server.host;
    const int port = server.port != 0 ? server.port : ippPort();
    const Step connecting = step();
    // A connection that is not taken within a poll is tried again, so that waiting for it can
    // be given up as any other wait; one refused at once is not waited for.
    for (;;) {
      const auto poll = std::clamp(std::chrono::ceil<milliseconds>(deadline_ - Clock::now()),
                                   milliseconds(1), timeouts_.poll_interval);
      const Clock::time_point tried = Clock::now();
      http_ = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                           static_cast<int>(poll.count()), nullptr);
      if (http_ != nullptr || Clock::now() - tried < poll || !keep_waiting()) break;
    }
    if (http_ != nullptr) {
      httpSetTimeout(http_, std::chrono::duration<double>(timeouts_.poll_interval).count(),
                     keep_waiting, this);
    }
  }
  ~Connection() {
    if (http_ != nullptr) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // One step: the clock starts now, and a wait told to the hook is over when it goes.
  class Step {
   public:
    explicit Step(Connection& connection) : connection_(connection) {}
    ~Step() { connection_.step_over(); }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;

   private:
    Connection& connection_;
  };
  [[nodiscard]] Step step() {
    started_ = Clock::now();
    deadline_ = started_ + timeouts_.step_limit;
    return Step(*this);
  }

  http_t* get() const { return http_; }
  // The scheduler took longer than the limit over a step, or to take the connection.
  bool silent() const { return silent_; }
  // The hook gave a wait up.
  bool given_up() const { return given_up_; }

 private:
  static int keep_waiting(http_t*, void* data) {
    return static_cast<Connection*>(data)->keep_waiting() ? 1 : 0;
  }
  bool keep_waiting() {
    if (silent_ || given_up_) return false;
    const Clock::time_point now = Clock::now();
    if (now >= deadline_) {
      silent_ = true;
      return false;
    }
    if (!hook_) return true;
    told_ = true;
    if (!hook_({std::chrono::duration_cast<milliseconds>(now - started_), false})) {
      given_up_ = true;
      return false;
    }
    return true;
  }
  void step_over() {
    if (!told_) return;
    told_ = false;
    hook_({std::chrono::duration_cast<milliseconds>(Clock::now() - started_), true});
  }

  const CupsTimeouts& timeouts_;
  const NetworkWaitHook& hook_;
  http_t* http_ = nullptr;
  Clock::time_point started_{};
  Clock::time_point deadline_{};
  bool silent_ = false;
  bool given_up_ = false;
  bool told_ = false;
};

bool succeeded(ipp_status_t status) {
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// Why a step with the scheduler failed: its own status text where it gave one.
std::string failure_of(const Connection* connection) {
  if (connection != nullptr && connection->given_up()) return given_up;
  if (connection != nullptr && connection->silent()) return no_answer;
  if (connection == nullptr || connection->get() == nullptr) return unreachable;
  const char* text = cupsLastErrorString();
  return text != nullptr && *text != '\0' ? text : "the print server refused the job";
}

bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

// The state reasons of a queue in words: "media-empty-error,paused" gives "media empty" (being
// stopped is shown by the state itself).
std::string reason_words(std::string_view keywords) {
  std::string words;
  while (!keywords.empty()) {
    const std::size_t comma = keywords.find(',');
    std::string_view keyword = keywords.substr(0, comma);
    keywords = comma == std::string_view::npos ? std::string_view() : keywords.substr(comma + 1);
    if (keyword == "none" || keyword == "paused" || keyword.empty()) continue;
    for (const std::string_view suffix : {"-error", "-warning", "-report"}) {
      if (keyword.size() > suffix.size() && keyword.ends_with(suffix)) {
        keyword.remove_suffix(suffix.size());
      }
    }
    if (!words.empty()) words += ", ";
    for (const char c : keyword) words += c == '-' ? ' ' : c;
  }
  return words;
}

// What the queue list shows beyond the destinations: the state message ("Paused", "Out of
// paper", or the reason an administrator gave), what the printer takes and its default sheet.
struct QueueDetails {
  std::string message;
  QueueDescription description;
  PaperSize paper;
};

// The details of every queue, by name, in one request; what each printer takes and its sheet
// only when `describe` asks (the format lists make the answer some thirty times larger, and
// opening a port needs neither).
std::map<std::string, QueueDetails> queue_details(http_t* http, bool describe) {
  static const char* const wanted[] = {
      "printer-name", "printer-state-message",     "printer-make-and-model",
      "printer-type", "document-format-supported", "media-default"};
  ipp_t* const request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                describe ? static_cast<int>(std::size(wanted)) : 2, nullptr, wanted);
  ipp_t* const response = cupsDoRequest(http, request, "/");
  std::map<std::string, QueueDetails> details;
  std::string name;
  QueueDetails queue;
  for (ipp_attribute_t* attr = response != nullptr ? ippFirstAttribute(response) : nullptr;;
       attr = ippNextAttribute(response)) {
    // Each queue's attributes form one group; a separator or the end closes it.
    if (attr == nullptr || ippGetName(attr) == nullptr) {
      if (!name.empty()) details[name] = std::move(queue);
      name.clear();
      queue = {};
      if (attr == nullptr) break;
      continue;
    }
    const std::string_view attr_name = ippGetName(attr);
    if (attr_name == "printer-type") {
      queue.description.type = static_cast<std::uint32_t>(ippGetInteger(attr, 0));
      continue;
    }
    if (attr_name == "document-format-supported") {
      queue.description.formats_known = true;
      for (int i = 0; i < ippGetCount(attr); ++i) {
        if (const char* format = ippGetString(attr, i, nullptr)) {
          queue.description.formats.emplace_back(format);
        }
      }
      continue;
    }
    const char* const value = ippGetString(attr, 0, nullptr);
    if (value == nullptr) continue;
    if (attr_name == "printer-name") name = value;
    if (attr_name == "printer-state-message") queue.message = value;
    if (attr_name == "printer-make-and-model") queue.description.make_and_model = value;
    if (attr_name == "media-default") queue.paper = media_paper(value);
  }
  ippDelete(response);
  return details;
}

// The job on the connection given and nowhere else (the library's own call looks the queue up
// again, on connections of its own); its id, or 0.
int create_job(http_t* http, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(),
                   "/printers/%s", queue.c_str());
  ipp_t* const request = ippNewRequest(IPP_OP_CREATE_JOB);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr,
               cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "job-name", nullptr, job_title);
  const std::string resource = "/printers/" + queue;
  ipp_t* const response = cupsDoRequest(http, request, resource.c_str());
  int job = 0;
  if (response != nullptr && succeeded(cupsLastError())) {
    if (ipp_attribute_t* id = ippFindAttribute(response, "job-id", IPP_TAG_INTEGER)) {
      job = ippGetInteger(id, 0);
    }
  }
  ippDelete(response);
  return job;
}

// One job, its document raw bytes or PDF: created at the first write, each write sent at once,
// the document ended at close. After any failure the job is cancelled and every later call
// fails.
class QueueJob final : public DeviceStream {
 public:
  QueueJob(CupsServer server, CupsTimeouts timeouts, NetworkWaitHook hook, std::string queue,
           QueueFormat format)
      : server_(std::move(server)),
        timeouts_(timeouts),
        hook_(std::move(hook)),
        queue_(std::move(queue)),
        format_(format) {}
  ~QueueJob() override {
    if (job_ != 0 && !finished_) cancel();
  }
  QueueJob(const QueueJob&) = delete;
  QueueJob& operator=(const QueueJob&) = delete;

  bool write(const std::uint8_t* data, std::size_t count) override {
    if (failed_) return false;
    const PipeSignalHeld held;
    if (job_ == 0 && !start()) return fail();
    bool sent = false;
    {
      const auto step = connection_->step();
      sent = cupsWriteRequestData(connection_->get(), reinterpret_cast<const char*>(data), count) ==
             HTTP_STATUS_CONTINUE;
    }
    return sent || fail();
  }

  bool close() override {
    if (failed_) return false;
    if (job_ == 0) return true;  // nothing was written: an open to test the port prints nothing
    const PipeSignalHeld held;
    bool ended = false;
    {
      const auto step = connection_->step();
      ended = succeeded(cupsFinishDocument(connection_->get(), queue_.c_str()));
    }
    if (!ended) return fail();
    finished_ = true;
    connection_.reset();
    return true;
  }

  std::string failure() const override { return failure_; }

 private:
  bool start() {
    connection_ = std::make_unique<Connection>(server_, timeouts_, hook_);
    http_t* const http = connection_->get();
    if (http == nullptr) return false;
    {
      const auto step = connection_->step();
      job_ = create_job(http, queue_);
    }
    if (job_ == 0) return false;
    const auto step = connection_->step();
    const char* const document_format =
        format_ == QueueFormat::pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
    return cupsStartDocument(http, queue_.c_str(), job_, job_title, document_format, 1) ==
           HTTP_STATUS_CONTINUE;
  }

  bool fail() {
    failed_ = true;
    failure_ = failure_of(connection_.get());
    if (job_ != 0) cancel();
    connection_.reset();
    return false;
  }

  // A job left half sent is taken off the queue, on a connection of its own: the one the
  // document went over is in the middle of it, or broken.
  void cancel() {
    const PipeSignalHeld held;
    connection_.reset();
    Connection connection(server_, timeouts_, hook_);
    if (connection.get() != nullptr) {
      const auto step = connection.step();
      cupsCancelJob2(connection.get(), queue_.c_str(), job_, 0);
    }
    job_ = 0;
  }

  CupsServer server_;
  CupsTimeouts timeouts_;
  NetworkWaitHook hook_;
  std::string queue_;
  QueueFormat format_;
  std::unique_ptr<Connection> connection_;
  int job_ = 0;
  bool failed_ = false;
  bool finished_ = false;
  std::string failure_;
};

class Discard final : public DeviceStream {
 public:
  bool write(const std::uint8_t*, std::size_t) override { return true; }
  bool close() override { return true; }
};

}  // namespace

// One thread's way to the scheduler: its waits, what failed last, and when a scheduler that did
// not answer may be asked again.
class CupsPrinters::Link {
 public:
  Link(const CupsServer& server, const CupsTimeouts& timeouts, const NetworkWaitHook& hook)
      : server_(server), timeouts_(timeouts), hook_(hook) {}

  // The queues at this moment (printers come and go while the program runs), by name, with
  // their ports, and when `describe` asks, what each printer takes and its sheet; false, with
  // `failure` set, when the scheduler could not be asked.
  bool survey(std::vector<PrinterQueue>& queues, bool describe);
  // The queue a port or a name stands for, when it takes jobs; empty, with `failure` set, when
  // there is none.
  std::string find_queue(const std::string& name, DeviceName port);

  std::string failure;

 private:
  const CupsServer& server_;
  const CupsTimeouts& timeouts_;
  const NetworkWaitHook& hook_;
  Clock::time_point silent_until_{};
  std::string silence_;  // why it is left alone
};

// Asks for the queue list on a thread of its own, one question at a time; the answer waits
// under the lock until the caller's thread takes it.
class CupsPrinters::Asker {
 public:
  Asker(const CupsServer& server, const CupsTimeouts& timeouts, std::function<void()> answered)
      : answered_(std::move(answered)),
        hook_([this](const NetworkWait&) { return !closing_.load(); }),
        link_(server, timeouts, hook_) {
    // The program's signals go to its own thread, whose waits they are to cut short.
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &previous);
    thread_ = std::thread([this] { run(); });
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  }
  ~Asker() {
    {
      const std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_one();
    thread_.join();
  }
  Asker(const Asker&) = delete;
  Asker& operator=(const Asker&) = delete;

  void ask() {
    {
      const std::lock_guard lock(mutex_);
      answer_.reset();
      asked_ = true;
    }
    wake_.notify_one();
  }

  std::optional<QueueAnswer> take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(answer_, std::nullopt);
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return asked_ || closing_; });
      if (closing_) return;
      asked_ = false;
      lock.unlock();
      QueueAnswer answer;
      if (!link_.survey(answer.queues, true) || answer.queues.empty()) {
        answer.failure = link_.failure;
      }
      lock.lock();
      // A question asked meanwhile wants an answer from after it.
      if (!asked_) {
        answer_ = std::move(answer);
        if (answered_) answered_();
      }
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  bool asked_ = false;
  std::atomic<bool> closing_{false};
  std::optional<QueueAnswer> answer_;
  const std::function<void()> answered_;
  const NetworkWaitHook hook_;
  Link link_;
  std::thread thread_;
};

CupsPrinters::CupsPrinters(CupsServer server, CupsTimeouts timeouts)
    : server_(std::move(server)),
      timeouts_(timeouts),
      link_(std::make_unique<Link>(server_, timeouts_, wait_hook_)) {}

CupsPrinters::~CupsPrinters() = default;

std::unique_ptr<DeviceStream> CupsPrinters::open(DeviceName device) {
  switch (device) {
    case DeviceName::prn:
    case DeviceName::lpt1:
    case DeviceName::lpt2: {
      std::string queue = link_->find_queue({}, device);
      if (queue.empty()) return nullptr;
      return std::make_unique<QueueJob>(server_, timeouts_, wait_hook_, std::move(queue),
                                        QueueFormat::raw);
    }
    case DeviceName::nul:
      return std::make_unique<Discard>();
    default:
      // Serial ports are not there, and the console is the program's own screen.
      link_->failure = "there is no such port here";
      return nullptr;
  }
}

std::vector<PrinterQueue> CupsPrinters::queues() {
  std::vector<PrinterQueue> queues;
  link_->survey(queues, true);
  return queues;
}

std::unique_ptr<DeviceStream> CupsPrinters::open_queue(const std::string& queue,
                                                       QueueFormat format) {
  std::string found = link_->find_queue(queue, DeviceName::prn);
  if (found.empty()) return nullptr;
  return std::make_unique<QueueJob>(server_, timeouts_, wait_hook_, std::move(found), format);
}

std::string CupsPrinters::failure() const {
  return link_->failure;
}

void CupsPrinters::ask_queues() {
  if (asker_ == nullptr) asker_ = std::make_unique<Asker>(server_, timeouts_, answer_hook_);
  asker_->ask();
}

std::optional<QueueAnswer> CupsPrinters::queue_answer() {
  return asker_ != nullptr ? asker_->take() : std::nullopt;
}

bool CupsPrinters::Link::survey(std::vector<PrinterQueue>& queues, bool describe) {
  queues.clear();
  if (Clock::now() < silent_until_) {
    failure = silence_;
    return false;
  }
  std::string default_queue;
  {
    const PipeSignalHeld held;
    Connection connection(server_, timeouts_, hook_);
    const auto answered = [&connection] {
      return connection.get() != nullptr && !connection.silent() && !connection.given_up();
    };
    if (answered()) {
      cups_dest_t* dests = nullptr;
      int count = 0;
      {
        const auto step = connection.step();
        count = cupsGetDests2(connection.get(), &dests);
      }
      for (int i = 0; i < count; ++i) {
        const cups_dest_t& dest = dests[i];
        if (dest.instance != nullptr) continue;
        const auto option = [&dest](const char* name) {
          const char* value = cupsGetOption(name, dest.num_options, dest.options);
          return std::string_view(value != nullptr ? value : "");
        };
        PrinterQueue queue;
        queue.name = dest.name;
        const std::string_view state = option("printer-state");
        queue.state = state == "4"   ? QueueState::printing
                      : state == "5" ? QueueState::stopped
                                     : QueueState::idle;
        if (option("printer-is-accepting-jobs") == "false") queue.state = QueueState::not_accepting;
        queue.reason = reason_words(option("printer-state-reasons"));
        if (dest.is_default != 0) default_queue = queue.name;
        queues.push_back(std::move(queue));
      }
      cupsFreeDests(count, dests);
      if (!queues.empty() && answered()) {
        const auto step = connection.step();
        const auto details = queue_details(connection.get(), describe);
        for (PrinterQueue& queue : queues) {
          const auto found = details.find(queue.name);
          if (found == details.end()) continue;
          if (!found->second.message.empty()) queue.reason = found->second.message;
          if (describe) {
            queue.format = queue_format(found->second.description);
            queue.paper = found->second.paper;
          }
        }
      }
    }
    if (!answered()) {
      failure = failure_of(&connection);
      if (connection.silent() || connection.given_up()) {
        silent_until_ = Clock::now() + timeouts_.silence_pause;
        silence_ = failure;
      }
      queues.clear();
      return false;
    }
  }
  std::sort(queues.begin(), queues.end(),
            [](const PrinterQueue& a, const PrinterQueue& b) { return a.name < b.name; });
  if (queues.empty()) {
    failure = "no printer is set up";
    return true;
  }
  // Only a printer the user made the default is printed on unasked.
  const auto lpt1 = std::find_if(queues.begin(), queues.end(), [&](const PrinterQueue& queue) {
    return queue.name == default_queue;
  });
  if (lpt1 != queues.end()) lpt1->port = 1;
  const auto other = std::find_if(queues.begin(), queues.end(),
                                  [](const PrinterQueue& queue) { return queue.port == 0; });
  if (other != queues.end()) other->port = 2;
  return true;
}

std::string CupsPrinters::Link::find_queue(const std::string& name, DeviceName port) {
  std::vector<PrinterQueue> queues;
  if (!survey(queues, false)) return {};
  const std::uint8_t wanted = port == DeviceName::lpt2 ? 2 : 1;
  const auto chosen = std::find_if(queues.begin(), queues.end(), [&](const PrinterQueue& queue) {
    return name.empty() ? queue.port == wanted : same_letters(queue.name, name);
  });
  if (chosen == queues.end()) {
    failure = !name.empty()              ? "there is no printer of that name"
              : queues.empty()           ? "no printer is set up"
              : port == DeviceName::lpt2 ? "there is no second printer"
                                         : "there is no default printer";
    return {};
  }
  if (chosen->state == QueueState::not_accepting) {
    failure = "not accepting jobs";
    if (!chosen->reason.empty()) failure += ": " + chosen->reason;
    return {};
  }
  return chosen->name;
}

std::unique_ptr<DeviceBackend> make_cups_device_backend() {
  return std::make_unique<CupsPrinters>();
}

}  // namespace lorvane::platform
