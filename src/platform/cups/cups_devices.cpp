#include "platform/cups/cups_devices.h"

#include "platform/cups/queue_format.h"

#include <cups/cups.h>
#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lorvane::platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* job_title = "Lorvane";
// How long the scheduler may take over any one step: connecting, a look-up, creating the job,
// taking one write, ending the document.
constexpr auto answer_limit = std::chrono::seconds(3);
// Waits inside the library are cut into slices of this length, at the end of which it asks
// whether to go on waiting.
constexpr double wait_slice_seconds = 0.25;
// How long a scheduler that did not answer is left alone.
constexpr auto silence_pause = std::chrono::seconds(10);

constexpr const char* no_answer = "the print server does not answer";
constexpr const char* unreachable = "the print server cannot be reached";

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

// A connection to the scheduler in which every step must be answered within the limit.
class Connection {
 public:
  explicit Connection(const CupsServer& server) {
    cupsSetPasswordCB2(no_password, nullptr);
    const std::string host = server.host.empty() ? cupsServer() : server.host;
    const int port = server.port != 0 ? server.port : ippPort();
    const int limit_ms = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(answer_limit).count());
    next_step();
    http_ = httpConnect2(host.c_str(), port, nullptr, AF_UNSPEC, cupsEncryption(), 1, limit_ms,
                         nullptr);
    if (http_ != nullptr) {
      httpSetTimeout(http_, wait_slice_seconds, keep_waiting, this);
    } else {
      silent_ = Clock::now() >= deadline_;
    }
  }
  ~Connection() {
    if (http_ != nullptr) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  http_t* get() const { return http_; }
  // Starts the clock for one step.
  void next_step() { deadline_ = Clock::now() + answer_limit; }
  // The scheduler took longer than the limit over a step, or to take the connection.
  bool silent() const { return silent_; }

 private:
  static int keep_waiting(http_t*, void* data) {
    auto* self = static_cast<Connection*>(data);
    if (Clock::now() < self->deadline_) return 1;
    self->silent_ = true;
    return 0;
  }

  http_t* http_ = nullptr;
  Clock::time_point deadline_{};
  bool silent_ = false;
};

bool succeeded(ipp_status_t status) {
  return status <= IPP_STATUS_OK_EVENTS_COMPLETE;
}

// Why a step with the scheduler failed: its own status text where it gave one.
std::string failure_of(const Connection* connection) {
  if (connection == nullptr || connection->get() == nullptr) {
    return connection != nullptr && connection->silent() ? no_answer : unreachable;
  }
  if (connection->silent()) return no_answer;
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
  QueueJob(CupsServer server, std::string queue, QueueFormat format)
      : server_(std::move(server)), queue_(std::move(queue)), format_(format) {}
  ~QueueJob() override {
    if (job_ != 0 && !finished_) cancel();
  }
  QueueJob(const QueueJob&) = delete;
  QueueJob& operator=(const QueueJob&) = delete;

  bool write(const std::uint8_t* data, std::size_t count) override {
    if (failed_) return false;
    const PipeSignalHeld held;
    if (job_ == 0 && !start()) return fail();
    connection_->next_step();
    if (cupsWriteRequestData(connection_->get(), reinterpret_cast<const char*>(data), count) !=
        HTTP_STATUS_CONTINUE) {
      return fail();
    }
    return true;
  }

  bool close() override {
    if (failed_) return false;
    if (job_ == 0) return true;  // nothing was written: an open to test the port prints nothing
    const PipeSignalHeld held;
    connection_->next_step();
    if (!succeeded(cupsFinishDocument(connection_->get(), queue_.c_str()))) return fail();
    finished_ = true;
    connection_.reset();
    return true;
  }

  std::string failure() const override { return failure_; }

 private:
  bool start() {
    connection_ = std::make_unique<Connection>(server_);
    http_t* const http = connection_->get();
    if (http == nullptr) return false;
    job_ = create_job(http, queue_);
    if (job_ == 0) return false;
    connection_->next_step();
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
    const Connection connection(server_);
    if (connection.get() != nullptr) cupsCancelJob2(connection.get(), queue_.c_str(), job_, 0);
    job_ = 0;
  }

  CupsServer server_;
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

CupsPrinters::CupsPrinters(CupsServer server) : server_(std::move(server)) {}

std::unique_ptr<DeviceStream> CupsPrinters::open(DeviceName device) {
  switch (device) {
    case DeviceName::prn:
    case DeviceName::lpt1:
    case DeviceName::lpt2: {
      std::string queue = find_queue({}, device);
      if (queue.empty()) return nullptr;
      return std::make_unique<QueueJob>(server_, std::move(queue), QueueFormat::raw);
    }
    case DeviceName::nul:
      return std::make_unique<Discard>();
    default:
      // Serial ports are not there, and the console is the program's own screen.
      failure_ = "there is no such port here";
      return nullptr;
  }
}

std::vector<PrinterQueue> CupsPrinters::queues() {
  std::vector<PrinterQueue> queues;
  survey(queues, true);
  return queues;
}

std::unique_ptr<DeviceStream> CupsPrinters::open_queue(const std::string& queue,
                                                       QueueFormat format) {
  std::string found = find_queue(queue, DeviceName::prn);
  if (found.empty()) return nullptr;
  return std::make_unique<QueueJob>(server_, std::move(found), format);
}

bool CupsPrinters::survey(std::vector<PrinterQueue>& queues, bool describe) {
  queues.clear();
  if (Clock::now() < silent_until_) {
    failure_ = no_answer;
    return false;
  }
  std::string default_queue;
  {
    const PipeSignalHeld held;
    Connection connection(server_);
    if (connection.get() != nullptr) {
      cups_dest_t* dests = nullptr;
      const int count = cupsGetDests2(connection.get(), &dests);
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
      if (!queues.empty() && !connection.silent()) {
        connection.next_step();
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
    if (connection.silent() || connection.get() == nullptr) {
      if (connection.silent()) silent_until_ = Clock::now() + silence_pause;
      failure_ = failure_of(&connection);
      queues.clear();
      return false;
    }
  }
  std::sort(queues.begin(), queues.end(),
            [](const PrinterQueue& a, const PrinterQueue& b) { return a.name < b.name; });
  if (queues.empty()) {
    failure_ = "no printer is set up";
    return true;
  }
  const auto first = std::find_if(queues.begin(), queues.end(), [&](const PrinterQueue& queue) {
    return queue.name == default_queue;
  });
  PrinterQueue& lpt1 = first != queues.end() ? *first : queues.front();
  lpt1.port = 1;
  const auto other = std::find_if(queues.begin(), queues.end(),
                                  [](const PrinterQueue& queue) { return queue.port == 0; });
  if (other != queues.end()) other->port = 2;
  return true;
}

std::string CupsPrinters::find_queue(const std::string& name, DeviceName port) {
  std::vector<PrinterQueue> queues;
  if (!survey(queues, false)) return {};
  const std::uint8_t wanted = port == DeviceName::lpt2 ? 2 : 1;
  const auto chosen = std::find_if(queues.begin(), queues.end(), [&](const PrinterQueue& queue) {
    return name.empty() ? queue.port == wanted : same_letters(queue.name, name);
  });
  if (chosen == queues.end()) {
    failure_ = !name.empty()              ? "there is no printer of that name"
               : port == DeviceName::lpt2 ? "there is no second printer"
                                          : "no printer is set up";
    return {};
  }
  if (chosen->state == QueueState::not_accepting) {
    failure_ = "not accepting jobs";
    if (!chosen->reason.empty()) failure_ += ": " + chosen->reason;
    return {};
  }
  return chosen->name;
}

std::unique_ptr<DeviceBackend> make_cups_device_backend() {
  return std::make_unique<CupsPrinters>();
}

}  // namespace lorvane::platform
