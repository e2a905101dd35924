/*
 * Runs a program against a scripted keyboard and mouse, a virtual clock, drives on temporary
 * directories and devices that record what is printed. Test code adds steps under `mutex_`; the
 * program thread takes them through `pump_input`, which delivers only timed steps once due, and
 * `idle`, which delivers the next step or blocks on `changed_` until one arrives. Steps added
 * while a scenario runs sit in `staged_` until `settle` moves them into `script_` and waits for
 * the program to wait again or end. A halt or an outside end reaches the program as a `Halted`
 * exception from `check_halt` at its next poll, wait or sleep. `CaptureDevices` plays the printer
 * ports and print queues, keeping output and job counts per device or queue and failing opens or
 * closes as the test sets.
 */
#include "platform/test_machine/test_machine.h"

#include <sys/time.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/terminal/input_decoder.h"

namespace lorvane::platform {

namespace fs = std::filesystem;

// One scripted input. `key` serves key and pasted steps, `row`/`col` serve move and down steps,
// and `button` carries the notches of a wheel step. A nonzero `delay_hundredths` is virtual time
// after the previous delivery before the step is due.
struct TestMachine::Step {
  enum class Kind { key, pasted, move, down, up, pause, wheel } kind;
  KeyCode key = 0;
  int row = 0;
  int col = 0;
  int button = 0;
  int delay_hundredths = 0;
};

// Device backend whose state the test sets and reads straight through the public fields; failures
// are reported through `failure_`, which the last failing call overwrites.
class TestMachine::CaptureDevices : public DeviceBackend {
 public:
  std::unique_ptr<DeviceStream> open(DeviceName device) override {
    // Only the printer ports go silent with the server; other devices still open.
    if (server_silent && is_printer_port(device)) return silence();
    if (missing.count(device) != 0) {
      failure_ = "no printer is set up";
      return nullptr;
    }
    // The nul device discards its bytes but still counts jobs.
    std::string* const bytes = device == DeviceName::nul ? nullptr : &output[device];
    // `jobs[device]` makes a zero entry whose reference stays valid in the map. The refusal is
    // looked up at close, so setting it after the open still fails that job.
    return std::make_unique<Stream>(bytes, jobs[device],
                                    [this, device] { return refused_at_close.count(device) == 0; });
  }

  std::vector<PrinterQueue> queues() override {
    if (server_silent) {
      silence();
      return {};
    }
    // An empty list is still returned, with the failure text set for the caller.
    if (queue_list.empty()) failure_ = "no printer is set up";
    return queue_list;
  }

  void ask_queues() override {
    // A question asked while silent is remembered, and `speak` asks it again.
    question_waiting = server_silent;
    if (!server_silent) DeviceBackend::ask_queues();
  }
  // The server answers again: a question asked meanwhile gets its answer now.
  void speak() {
    server_silent = false;
    // With `server_silent` now false, this call reaches the base class and clears
    // `question_waiting`.
    if (question_waiting) ask_queues();
  }

  std::unique_ptr<DeviceStream> open_queue(const std::string& name, QueueFormat format) override {
    if (server_silent) return silence();
    for (const PrinterQueue& queue : queue_list) {
      if (queue.name != name) continue;
      if (queue.state == QueueState::not_accepting) {
        failure_ = queue.reason.empty() ? "not accepting jobs" : queue.reason;
        return nullptr;
      }
      // Only the latest open's format is kept; `queue_job_format` reads it.
      queue_formats[name] = format;
      return std::make_unique<Stream>(&queue_output[name], queue_jobs[name], [] { return true; });
    }
    failure_ = "there is no printer of that name";
    return nullptr;
  }

  std::string failure() const override { return failure_; }

  std::map<DeviceName, std::string> output;
  std::map<DeviceName, int> jobs;
  std::set<DeviceName> missing;
  std::set<DeviceName> refused_at_close;
  std::vector<PrinterQueue> queue_list;
  std::map<std::string, std::string> queue_output;
  std::map<std::string, int> queue_jobs;
  std::map<std::string, QueueFormat> queue_formats;
  bool server_silent = false;
  bool question_waiting = false;
  // How many calls gave up on the silent server; read by `print_server_waits`.
  int server_waits = 0;

 private:
  static bool is_printer_port(DeviceName device) {
    return device == DeviceName::prn || device == DeviceName::lpt1 || device == DeviceName::lpt2;
  }
  // What a call in the program's thread gets from a server that never answers, after waiting
  // for it.
  std::nullptr_t silence() {
    ++server_waits;
    failure_ = "the print server does not answer";
    return nullptr;
  }

  // Every write succeeds. Close counts the job first, so a refused job is still counted.
  class Stream : public DeviceStream {
   public:
    Stream(std::string* output, int& jobs, std::function<bool()> taken_at_close)
        : output_(output), jobs_(jobs), taken_at_close_(std::move(taken_at_close)) {}
    bool write(const std::uint8_t* data, std::size_t count) override {
      if (output_ != nullptr) output_->append(data, data + count);
      return true;
    }
    bool close() override {
      ++jobs_;
      return taken_at_close_();
    }
    std::string failure() const override { return "the printer refused the job"; }

   private:
    std::string* output_;
    int& jobs_;
    std::function<bool()> taken_at_close_;
  };

  std::string failure_;
};

namespace {

std::string make_temp_root() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/lorvane-test-XXXXXX";
  // `mkdtemp` fills in the X's in place and creates the directory.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary dir");
  return pattern;
}

// DosDate months count from 1 and tm months from 0, so 2026-12-13 becomes tm_year 126, tm_mon 11.
// `tm_isdst` -1 lets `mktime` pick summer time for the local zone.
std::time_t start_time(const TestMachineOptions& options) {
  std::tm parts{};
  parts.tm_year = options.date.year - 1900;
  parts.tm_mon = options.date.month - 1;
  parts.tm_mday = options.date.day;
  parts.tm_hour = options.time.hour;
  parts.tm_min = options.time.minute;
  parts.tm_sec = options.time.second;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

char readable(std::uint8_t ch) {
  if (ch >= 0x20 && ch < 0x7F) return static_cast<char>(ch);
  if (ch == 0xB3 || ch == 0xBA) return '|';
  if (ch == 0xC4 || ch == 0xCD) return '-';
  if (ch >= 0xB9 && ch <= 0xDA) return '+';
  if (ch == 0 || ch == 0xFF) return ' ';
  return '.';
}

// A cell's character as UTF-8; nothing for the right half of a wide one.
std::string utf8_of(char32_t ch) {
  if (ch == right_half) return {};
  std::string out;
  // Plain UTF-8 encoding. For example U+00E9 gives 0xC0|(0xE9>>6) = 0xC3, then 0x80|0x29 = 0xA9.
  if (ch < 0x80) {
    out += static_cast<char>(ch);
  } else if (ch < 0x800) {
    out += static_cast<char>(0xC0 | ch >> 6);
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    out += static_cast<char>(0xE0 | ch >> 12);
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | ch >> 18);
    out += static_cast<char>(0x80 | (ch >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (ch >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (ch & 0x3F));
  }
  return out;
}

}  // namespace

// `Machine` is built from `options.mouse` before `options` is moved into `options_`.
TestMachine::TestMachine(TestMachineOptions options)
    : Machine(options.mouse), options_(std::move(options)), temp_root_(make_temp_root()) {
  devices_ = std::make_unique<CaptureDevices>();
  std::vector<DriveMapping> drives;
  for (char letter : options_.drive_letters) {
    const std::string root = temp_root_ + "/drive_" + letter;
    fs::create_directories(root);
    drive_roots_[letter] = root;
    const auto limit = options_.byte_limits.find(letter);
    // A letter without an entry in `byte_limits` passes 0.
    drives.push_back({letter, root, "", limit == options_.byte_limits.end() ? 0 : limit->second});
  }
  // The starting drive is C when listed, else the first letter (C again for an empty list). It
  // goes as a zero-based index, so 'C' becomes 2.
  const char first = options_.drive_letters.find('C') != std::string::npos
                         ? 'C'
                         : (options_.drive_letters.empty() ? 'C' : options_.drive_letters[0]);
  set_dos(std::make_unique<Dos>(std::move(drives), first - 'A', *devices_));
  config_directory_ = temp_root_ + "/config/";
  // Colour sets the BIOS equipment video bits to 80-column colour (0x20) with the CRTC at 0x3D4;
  // otherwise monochrome (0x30) at 0x3B4.
  if (options_.colour) {
    bios().equipment_word = 0x0020;
    bios().crt_base_port = 0x3D4;
  } else {
    bios().equipment_word = 0x0030;
    bios().crt_base_port = 0x3B4;
  }
}

TestMachine::~TestMachine() {
  {
    std::lock_guard lock(mutex_);
    // `quiet_` is cleared so that `pump_input` no longer skips `check_halt`, and the notify wakes
    // a program blocked in `idle`.
    halt_ = true;
    quiet_ = false;
  }
  changed_.notify_all();
  if (program_thread_.joinable()) program_thread_.join();
  // Handles still open close through the devices, so DOS goes first.
  set_dos(nullptr);
  // Cleanup errors are ignored so the destructor cannot throw.
  std::error_code ignored;
  fs::remove_all(temp_root_, ignored);
}

std::string TestMachine::drive_root(char letter) const {
  const auto found = drive_roots_.find(letter);
  // Only letters in `drive_letters` have roots; every file helper below throws through this.
  if (found == drive_roots_.end()) throw std::out_of_range("no such test drive");
  return found->second;
}

void TestMachine::write_file(char drive, const std::string& relative, std::string_view contents) {
  const fs::path path = fs::path(drive_root(drive)) / relative;
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
}

std::string TestMachine::read_file(char drive, const std::string& relative) const {
  std::ifstream in(fs::path(drive_root(drive)) / relative, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

bool TestMachine::file_exists(char drive, const std::string& relative) const {
  return fs::exists(fs::path(drive_root(drive)) / relative);
}

// Creates the directory on each call and adds the trailing '/' that a value from
// `set_config_directory` may lack.
std::string TestMachine::config_directory() {
  std::error_code ignored;
  fs::create_directories(config_directory_, ignored);
  if (!config_directory_.empty() && config_directory_.back() != '/') config_directory_ += '/';
  return config_directory_;
}

void TestMachine::set_file_stamp(char drive, const std::string& relative, DosDate date,
                                 DosTime time) {
  const std::time_t when = time_from_dos_stamp({pack_dos_date(date), pack_dos_time(time)});
  // Access and modification times are both set to the stamp.
  const timeval times[2] = {{when, 0}, {when, 0}};
  const std::string path = (fs::path(drive_root(drive)) / relative).string();
  if (utimes(path.c_str(), times) != 0) throw std::runtime_error("cannot set the file time");
}

void TestMachine::add_step(Step step) {
  // While a scenario runs, steps wait for `settle`, so that the program sees the whole script
  // however the two threads happen to interleave.
  std::lock_guard lock(mutex_);
  (program_running_ ? staged_ : script_).push_back(step);
  // A new step can clear `quiet_`, so the next poll looks at the script again.
  update_quiet();
}

void TestMachine::press(std::string_view key_name) {
  const auto code = key_from_name(key_name);
  if (!code) throw std::invalid_argument("unknown key name: " + std::string(key_name));
  press(*code);
}

void TestMachine::press(KeyCode code) {
  add_step({Step::Kind::key, code});
}

void TestMachine::type(std::string_view text) {
  for (char ch : text) {
    const auto code = key_for_char(ch);
    if (code) {
      press(*code);
    } else {
      press(static_cast<KeyCode>(static_cast<unsigned char>(ch)));  // no key of its own: Alt+digits
    }
  }
}

// A release is a move to the reported cell followed by an up, because an up step carries no
// position.
void TestMachine::receive(std::string_view bytes) {
  for (const InputEvent& event : decode_input(bytes, true)) {
    switch (event.kind) {
      case InputKind::key:
        press(event.key);
        break;
      case InputKind::paste:
        add_step({Step::Kind::pasted, event.key});
        break;
      case InputKind::press:
        mouse_down(event.row, event.col, event.button);
        break;
      case InputKind::release:
        mouse_move(event.row, event.col);
        mouse_up(event.button);
        break;
      case InputKind::move:
        mouse_move(event.row, event.col);
        break;
      case InputKind::wheel:
        wheel(event.notches);
        break;
    }
  }
}

void TestMachine::mouse_move(int row, int col) {
  add_step({Step::Kind::move, 0, row, col});
}

void TestMachine::mouse_down(int row, int col, int button) {
  add_step({Step::Kind::down, 0, row, col, button});
}

void TestMachine::mouse_up(int button, int after_hundredths) {
  add_step({Step::Kind::up, 0, 0, 0, button, after_hundredths});
}

void TestMachine::click(int row, int col, int button) {
  mouse_down(row, col, button);
  mouse_up(button);
}

void TestMachine::hold(int row, int col, int button, int hundredths) {
  mouse_down(row, col, button);
  // At least 1, so the up is a timed step that can be delivered while the program polls; an
  // untimed one would wait for `idle`.
  mouse_up(button, hundredths < 1 ? 1 : hundredths);
}

void TestMachine::wheel(int notches) {
  add_step({Step::Kind::wheel, 0, 0, 0, notches});
}

void TestMachine::pause(int hundredths) {
  // The step does nothing when applied, but its delivery resets `last_delivery_`, so later timed
  // steps count from it.
  add_step({Step::Kind::pause, 0, 0, 0, 0, hundredths < 1 ? 1 : hundredths});
}

bool TestMachine::script_empty() const {
  std::lock_guard lock(mutex_);
  return script_.empty() && staged_.empty();
}

// Cells become mouse coordinates at 8 per cell, x from the column: row 3, col 10 gives (80, 24).
void TestMachine::apply(const Step& step) {
  switch (step.kind) {
    case Step::Kind::key:
      push_key(step.key);
      break;
    case Step::Kind::pasted:
      push_pasted(step.key);
      break;
    case Step::Kind::move:
      mouse().move_to(step.col * 8, step.row * 8);
      break;
    case Step::Kind::down:
      mouse().press(step.col * 8, step.row * 8, step.button);
      break;
    case Step::Kind::wheel:
      mouse().turn_wheel(step.button);
      break;
    case Step::Kind::up:
      mouse().release(step.button);
      break;
    case Step::Kind::pause:
      break;
  }
}

// Called with the lock held by neither side; takes it itself.
bool TestMachine::deliver_due_step(bool waiting) {
  // An untimed step goes only when `waiting`. A timed one goes once due, or when `waiting` at
  // once, with the clock jumped to its due time. For example, last delivery at 1.00 s and a delay
  // of 50 give a due time of 1.50 s: a poll at 1.20 s delivers nothing, and `idle` moves `now_` to
  // 1.50 s and delivers.
  std::lock_guard lock(mutex_);
  if (script_.empty()) return false;
  const Step step = script_.front();
  if (step.delay_hundredths > 0) {
    const auto due = last_delivery_ + std::chrono::milliseconds(10 * step.delay_hundredths);
    if (now_ < due) {
      if (!waiting) return false;
      now_ = due;  // waiting lets the time pass
    }
  } else if (!waiting) {
    return false;
  }
  script_.pop_front();
  update_quiet();
  apply(step);
  last_delivery_ = now_;
  return true;
}

void TestMachine::update_quiet() {
  // While this holds, `pump_input` returns without locking.
  quiet_ = script_.empty() && !halt_ && !end_requested_;
}

void TestMachine::end_from_outside() {
  std::lock_guard lock(mutex_);
  end_requested_ = true;
  update_quiet();
  changed_.notify_all();
}

// Acts only on the program thread. The end hook runs once, guarded by `ending_`, outside the lock;
// a halt throws at once.
void TestMachine::check_halt() {
  {
    std::lock_guard lock(mutex_);
    if (std::this_thread::get_id() != program_thread_id_) return;
    if (halt_) throw Halted{};
    if (!end_requested_ || ending_) return;
    ending_ = true;
  }
  run_end_hook();
  throw Halted{};
}

void TestMachine::pump_input() {
  // Relaxed is enough here: a stale value only delays the step to a later poll.
  if (quiet_.load(std::memory_order_relaxed)) return;  // the formatter polls after every byte
  check_halt();
  deliver_due_step(false);
}

void TestMachine::idle() {
  check_halt();
  // With `waiting` set, any step in the script is delivered, so a false result means the script is
  // empty.
  if (deliver_due_step(true)) return;
  {
    std::unique_lock lock(mutex_);
    // Code run without `start` has no other thread to add input, so it fails instead of blocking.
    if (std::this_thread::get_id() != program_thread_id_) throw InputExhausted();
    // `settle` sees the program as come to rest through this flag.
    program_waiting_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return halt_ || end_requested_ || !script_.empty(); });
    program_waiting_ = false;
  }
  check_halt();
  deliver_due_step(true);
}

void TestMachine::start(std::function<void()> program) {
  {
    std::lock_guard lock(mutex_);
    // Set before the thread exists, so that `settle` does not take the program as already
    // finished.
    program_running_ = true;
  }
  program_thread_ = std::thread([this, program = std::move(program)] {
    {
      std::lock_guard lock(mutex_);
      program_thread_id_ = std::this_thread::get_id();
    }
    std::string error;
    try {
      program();
    } catch (const Halted&) {
    } catch (const std::exception& e) {
      error = e.what();
    }
    std::lock_guard lock(mutex_);
    // Read by `settle`; it stays set, so every later `settle` throws too.
    program_error_ = error;
    program_running_ = false;
    changed_.notify_all();
  });
  settle();
}

void TestMachine::settle() {
  std::unique_lock lock(mutex_);
  script_.insert(script_.end(), staged_.begin(), staged_.end());
  staged_.clear();
  update_quiet();
  changed_.notify_all();
  // Thirty seconds of real time. Done means the program ended, or it waits with the script drained
  // and no end pending.
  const bool settled = changed_.wait_for(lock, std::chrono::seconds(30), [this] {
    return !program_running_ || (program_waiting_ && script_.empty() && !end_requested_);
  });
  if (!settled) throw std::runtime_error("the program did not come to wait:\n" + screen_dump());
  if (!program_error_.empty()) throw std::runtime_error("the program failed: " + program_error_);
}

bool TestMachine::program_finished() const {
  std::lock_guard lock(mutex_);
  // Finished means started and returned; never started is false.
  return !program_running_ && program_thread_.joinable();
}

std::string TestMachine::text(int row, int col, int length) const {
  std::string result;
  for (int i = 0; i < length; ++i) {
    // Positions run on across rows: row 0, col 78, length 4 reads cols 78 and 79, then row 1 cols
    // 0 and 1.
    const int offset = row * screen_cols + col + i;
    const Cell& cell = video().at(offset / screen_cols, offset % screen_cols);
    result +=
        cell.character == 0 ? std::string(1, static_cast<char>(cell.ch)) : utf8_of(cell.character);
  }
  return result;
}

std::string TestMachine::screen_dump() const {
  std::ostringstream out;
  for (int row = 0; row < screen_rows; ++row) {
    // Row numbers are padded to two columns so the rows line up.
    out << (row < 10 ? " " : "") << row << " ";
    for (int col = 0; col < screen_cols; ++col) {
      const Cell& cell = video().at(row, col);
      if (cell.character == 0) {
        out << readable(cell.ch);
      } else {
        out << utf8_of(cell.character);
      }
    }
    out << '\n';
  }
  return out.str();
}

void TestMachine::set_printer_queues(std::vector<PrinterQueue> queues) {
  devices_->queue_list = std::move(queues);
}

void TestMachine::set_print_server_silent(bool silent) {
  if (silent) {
    devices_->server_silent = true;
  } else {
    devices_->speak();
  }
}

int TestMachine::print_server_waits() const {
  return devices_->server_waits;
}

QueueFormat TestMachine::queue_job_format(const std::string& queue) const {
  const auto found = devices_->queue_formats.find(queue);
  // A queue that never had a job reports raw.
  return found == devices_->queue_formats.end() ? QueueFormat::raw : found->second;
}

std::string TestMachine::queue_output(const std::string& queue) const {
  const auto found = devices_->queue_output.find(queue);
  return found == devices_->queue_output.end() ? std::string() : found->second;
}

int TestMachine::queue_jobs(const std::string& queue) const {
  const auto found = devices_->queue_jobs.find(queue);
  return found == devices_->queue_jobs.end() ? 0 : found->second;
}

std::string TestMachine::device_output(DeviceName device) const {
  const auto found = devices_->output.find(device);
  return found == devices_->output.end() ? std::string() : found->second;
}

int TestMachine::device_jobs(DeviceName device) const {
  const auto found = devices_->jobs.find(device);
  return found == devices_->jobs.end() ? 0 : found->second;
}

void TestMachine::set_device_refusing_at_close(DeviceName device, bool refusing) {
  if (refusing) {
    devices_->refused_at_close.insert(device);
  } else {
    devices_->refused_at_close.erase(device);
  }
}

void TestMachine::set_device_missing(DeviceName device, bool missing) {
  if (missing) {
    devices_->missing.insert(device);
  } else {
    devices_->missing.erase(device);
  }
}

AdapterAnswers TestMachine::adapter() const {
  AdapterAnswers answers;
  if (options_.colour) {
    answers.vga = true;
  } else {
    answers.mono_crtc = true;
  }
  return answers;
}

DosDate TestMachine::date() {
  // Whole seconds of virtual time are added to the start time, so the date rolls over at midnight.
  const std::time_t when = start_time(options_) + static_cast<std::time_t>(elapsed_centis() / 100);
  std::tm parts{};
  localtime_r(&when, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday};
}

DosTime TestMachine::time_of_day() {
  const long long centis = elapsed_centis();
  const std::time_t when = start_time(options_) + static_cast<std::time_t>(centis / 100);
  std::tm parts{};
  localtime_r(&when, &parts);
  // Hundredths come from the same count: a start at hundredths 50 plus 0.6 s gives 110, so one
  // second more and 10 hundredths.
  return {parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(centis % 100)};
}

long long TestMachine::elapsed_centis() const {
  // Microseconds to hundredths: 1,234,567 µs gives 123.
  return options_.time.hundredths + now_.count() / 10000;
}

void TestMachine::sleep(std::chrono::microseconds duration) {
  // Sleeping also checks for a halt, so a program that sleeps in a loop can still be stopped.
  check_halt();
  // Virtual time only; nothing waits in real time, and a negative duration is ignored.
  if (duration.count() > 0) now_ += duration;
}

void TestMachine::tone(std::uint16_t timer_count, std::chrono::microseconds duration) {
  // The tone's duration passes on the virtual clock after it is recorded.
  tones_.push_back({timer_count, duration});
  sleep(duration);
}

void TestMachine::bell(BeepKind kind) {
  // Only recorded; no virtual time passes.
  beeps_.push_back(kind);
}

}  // namespace lorvane::platform
