#include "platform/terminal/terminal_machine.h"

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/time.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>

#include "platform/local_clock.h"
#include "platform/terminal/config_directory.h"
#include "platform/terminal/start_directory.h"

namespace lorvane::platform {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often a key test may look at the terminal, how long an Esc waits for the rest of a
// sequence, how long at least between frames drawn while the program is busy, and how long an
// idle wait sleeps at most.
constexpr auto look_interval = milliseconds(2);
constexpr auto escape_timeout = milliseconds(30);
constexpr auto frame_interval = milliseconds(16);
constexpr int idle_wait_ms = 25;
constexpr std::size_t max_buffered_keys = 4096;

// The monotonic clock at the resolution of the scheduler tick: cheap enough for every key test.
Clock::time_point coarse_now() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return Clock::time_point(std::chrono::duration_cast<Clock::duration>(
      std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec)));
}

// What the signal handlers need. Handlers can reach nothing but statics, and a process has one
// terminal to put back, so this one lives here.
struct SignalState {
  volatile std::sig_atomic_t active = 0;  // the terminal is ours and must be put back
  int fd = -1;
  termios shell_modes{};
  std::array<char, 512> leave{};
  std::size_t leave_length = 0;
  volatile std::sig_atomic_t resized = 0;
  volatile std::sig_atomic_t suspend_requested = 0;
  volatile std::sig_atomic_t continued = 0;
  // SIGHUP or SIGTERM that the machine is to act on at its next look (0: none).
  volatile std::sig_atomic_t end_requested = 0;
  itimerval end_grace{};  // how long it may take to look
  // Written to by the handlers, so that an idle wait that began just before the signal ends.
  int wake_write = -1;
  bool installed = false;
  bool at_exit_registered = false;
};
SignalState signal_state;

// SIGHUP and SIGTERM let the program save its settings first, as a normal exit does; the others
// end it at once. A program that does not come to look in time, or a second such signal, ends it
// at once too.
constexpr std::array<int, 2> saving_signals = {SIGTERM, SIGHUP};
constexpr std::array<int, 7> ending_signals = {SIGINT, SIGQUIT, SIGABRT, SIGSEGV,
                                               SIGBUS, SIGFPE,  SIGILL};
constexpr std::array<int, 3> notice_signals = {SIGTSTP, SIGCONT, SIGWINCH};
std::array<struct sigaction, NSIG> previous_actions{};

// Async-signal-safe: write() and tcsetattr() only.
void put_terminal_back() {
  if (!signal_state.active) return;
  signal_state.active = 0;
  std::size_t done = 0;
  while (done < signal_state.leave_length) {
    const ssize_t written = ::write(signal_state.fd, signal_state.leave.data() + done,
                                    signal_state.leave_length - done);
    if (written <= 0 && errno != EINTR) break;
    if (written > 0) done += static_cast<std::size_t>(written);
  }
  tcsetattr(signal_state.fd, TCSANOW, &signal_state.shell_modes);
}

// Ends the process by this signal as it would have ended without us.
void end_by_signal(int number) {
  struct sigaction plain {};
  plain.sa_handler = SIG_DFL;
  sigemptyset(&plain.sa_mask);
  sigaction(number, &plain, nullptr);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, number);
  sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  raise(number);
  _exit(128 + number);
}

void on_ending_signal(int number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  put_terminal_back();
  sigaction(number, &previous_actions[static_cast<std::size_t>(number)], nullptr);
  const bool fault =
      (number == SIGSEGV || number == SIGBUS || number == SIGFPE || number == SIGILL) &&
      info != nullptr && info->si_code > 0;
  // A fault happens again when the handler returns, now reaching the previous handler; any
  // other signal is raised again to end the process as it would have without us.
  if (!fault) raise(number);
  errno = saved_errno;
}

// Async-signal-safe; a full pipe already holds a wake-up.
void wake_idle_wait() {
  if (signal_state.wake_write < 0) return;
  const int saved_errno = errno;
  const char byte = 0;
  [[maybe_unused]] const ssize_t written = ::write(signal_state.wake_write, &byte, 1);
  errno = saved_errno;
}

void on_overdue_end(int) {
  put_terminal_back();
  end_by_signal(signal_state.end_requested != 0 ? signal_state.end_requested : SIGTERM);
}

void on_saving_signal(int number) {
  if (signal_state.end_requested != 0) {
    put_terminal_back();
    end_by_signal(number);
  }
  signal_state.end_requested = number;
  wake_idle_wait();
  struct sigaction overdue {};
  overdue.sa_handler = on_overdue_end;
  sigemptyset(&overdue.sa_mask);
  sigaction(SIGALRM, &overdue, nullptr);
  setitimer(ITIMER_REAL, &signal_state.end_grace, nullptr);
}

void on_notice_signal(int number) {
  if (number == SIGTSTP) signal_state.suspend_requested = 1;
  if (number == SIGCONT) signal_state.continued = 1;
  if (number == SIGWINCH) signal_state.resized = 1;
  wake_idle_wait();
}

// Installs `action` for the signal unless whoever started us wants it ignored.
void take_signal(int number, struct sigaction action) {
  sigemptyset(&action.sa_mask);
  struct sigaction& previous = previous_actions[static_cast<std::size_t>(number)];
  sigaction(number, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;
  sigaction(number, &action, nullptr);
}

void install_signal_handlers() {
  if (signal_state.installed) return;
  signal_state.installed = true;
  signal_state.end_requested = 0;
  for (int number : ending_signals) {
    struct sigaction action {};
    action.sa_sigaction = on_ending_signal;
    action.sa_flags = SA_SIGINFO;
    take_signal(number, action);
  }
  // Other calls go on; the machine's waits (poll, nanosleep) are cut short all the same.
  for (int number : saving_signals) {
    struct sigaction action {};
    action.sa_handler = on_saving_signal;
    action.sa_flags = SA_RESTART;
    take_signal(number, action);
  }
  for (int number : notice_signals) {
    struct sigaction action {};
    action.sa_handler = on_notice_signal;
    action.sa_flags = SA_RESTART;
    take_signal(number, action);
  }
  if (!signal_state.at_exit_registered) {
    signal_state.at_exit_registered = true;
    std::atexit(put_terminal_back);
  }
}

void remove_signal_handlers() {
  if (!signal_state.installed) return;
  signal_state.installed = false;
  for (const auto& group :
       {std::span<const int>(ending_signals), std::span<const int>(saving_signals),
        std::span<const int>(notice_signals)})
    for (int number : group)
      sigaction(number, &previous_actions[static_cast<std::size_t>(number)], nullptr);
}

std::string home_directory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return {};
}

}  // namespace

struct TerminalMachine::Modes {
  termios shell{};
  termios raw{};
};

struct TerminalMachine::Setup {
  TerminalOptions options;
  std::unique_ptr<TerminalScreen> screen;
  std::unique_ptr<Modes> modes;
};

std::unique_ptr<TerminalMachine> TerminalMachine::open(TerminalOptions options,
                                                       std::string& error) {
  if (!isatty(options.input_fd) || !isatty(options.output_fd)) {
    error = "Lorvane needs a terminal for its input and output.";
    return nullptr;
  }
  if (options.devices == nullptr) {
    error = "no device backend";
    return nullptr;
  }
  if (options.term.empty()) {
    const char* term = std::getenv("TERM");
    options.term = term != nullptr ? term : "";
  }
  if (options.term.empty() || options.term == "dumb") {
    error = "TERM does not name a terminal type that can show a full screen.";
    return nullptr;
  }
  auto modes = std::make_unique<Modes>();
  if (tcgetattr(options.input_fd, &modes->shell) != 0) {
    error = std::string("cannot read the terminal's modes: ") + std::strerror(errno);
    return nullptr;
  }
  // Installed before ncurses starts, so that it leaves these signals to us.
  if (options.handle_signals) install_signal_handlers();
  std::unique_ptr<TerminalScreen> screen =
      TerminalScreen::open(options.output_fd, options.term, options.mouse, error);
  if (screen == nullptr) {
    if (options.handle_signals) remove_signal_handlers();
    return nullptr;
  }
  // Raw: every key arrives as typed, Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q included; reads never
  // wait. Output processing stays as the shell had it, as ncurses expects.
  modes->raw = modes->shell;
  modes->raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                               ICRNL | IXON | IXOFF);
  modes->raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes->raw.c_cflag |= CS8;
  modes->raw.c_cc[VMIN] = 0;
  modes->raw.c_cc[VTIME] = 0;
  Setup setup{std::move(options), std::move(screen), std::move(modes)};
  std::unique_ptr<TerminalMachine> machine(new TerminalMachine(std::move(setup)));
  machine->resume();
  return machine;
}

TerminalMachine::TerminalMachine(Setup&& setup)
    : Machine(setup.screen->mouse_reporting()),
      options_(std::move(setup.options)),
      screen_(std::move(setup.screen)),
      devices_(std::move(options_.devices)),
      decoder_(screen_->utf8(), locale_high_characters()),
      modes_(std::move(setup.modes)),
      colour_(screen_->depth() != ColourDepth::monochrome) {
  bios().equipment_word = colour_ ? 0x0020 : 0x0030;
  bios().crt_base_port = colour_ ? 0x3D4 : 0x3B4;
  StartDirectory start = choose_start_directory(options_.working_directory, home_directory());
  start_notice_ = std::move(start.notice);
  std::string directory = std::move(start.directory);
  // Drive C: is the root; its current directory is the start directory, below the root.
  while (!directory.empty() && directory.front() == '/') directory.erase(0, 1);
  std::vector<DriveMapping> drives{{'C', "/", directory}};
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = wake[0];
    wake_write_ = wake[1];
  }
  devices_->set_answer_hook([fd = wake_write_] {
    if (fd < 0) return;
    const char byte = 0;
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  });
  // A print server's waits in this thread look at the terminal, so that the end of the program
  // is acted on, and frames are drawn, while they last.
  devices_->set_wait_hook([this](const NetworkWait& wait) {
    if (!wait.over) look_at_terminal(coarse_now());
    return network_wait(wait);
  });
  set_dos(std::make_unique<Dos>(std::move(drives), 2, *devices_));
}

TerminalMachine::~TerminalMachine() {
  // Handles still open close into the devices, which go before the base class's DOS layer.
  set_dos(nullptr);
  screen_->close();
  tcsetattr(options_.input_fd, TCSANOW, &modes_->shell);
  if (options_.handle_signals) {
    signal_state.active = 0;
    signal_state.wake_write = -1;
    remove_signal_handlers();
  }
  // The print server's thread, which may still write here, ended with the devices.
  devices_.reset();
  if (wake_read_ >= 0) ::close(wake_read_);
  if (wake_write_ >= 0) ::close(wake_write_);
}

void TerminalMachine::resume() {
  tcsetattr(options_.input_fd, TCSANOW, &modes_->raw);
  arm_signal_state();
  screen_->resume();
  render();
}

void TerminalMachine::arm_signal_state() {
  if (!options_.handle_signals) return;
  signal_state.active = 0;
  signal_state.fd = options_.output_fd;
  signal_state.wake_write = wake_write_;
  signal_state.shell_modes = modes_->shell;
  const std::string& leave = screen_->leave_sequence();
  signal_state.leave_length = std::min(leave.size(), signal_state.leave.size());
  std::memcpy(signal_state.leave.data(), leave.data(), signal_state.leave_length);
  const auto grace = std::chrono::duration_cast<std::chrono::microseconds>(
      std::max(options_.end_grace, std::chrono::milliseconds(1)));
  signal_state.end_grace.it_value.tv_sec = static_cast<time_t>(grace.count() / 1000000);
  signal_state.end_grace.it_value.tv_usec = static_cast<suseconds_t>(grace.count() % 1000000);
  signal_state.active = 1;
}

void TerminalMachine::end_from_outside(int number) {
  if (ending_) return;
  ending_ = true;
  run_end_hook();
  screen_->close();
  tcsetattr(options_.input_fd, TCSANOW, &modes_->shell);
  signal_state.active = 0;
  end_by_signal(number);
}

void TerminalMachine::suspend() {
  screen_->send(screen_->leave_sequence());
  tcsetattr(options_.input_fd, TCSANOW, &modes_->shell);
  signal_state.active = 0;
  // Stop as the default action of SIGTSTP would, then take the terminal again.
  struct sigaction stop {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  struct sigaction ours {};
  sigaction(SIGTSTP, &stop, &ours);
  raise(SIGTSTP);
  sigaction(SIGTSTP, &ours, nullptr);
  signal_state.continued = 0;
  resume();
}

void TerminalMachine::handle_signals() {
  if (!options_.handle_signals) return;
  if (signal_state.suspend_requested) {
    signal_state.suspend_requested = 0;
    suspend();
  }
  if (signal_state.continued) {
    // Stopped by someone else: the shell may have changed the modes and the screen.
    signal_state.continued = 0;
    resume();
  }
  if (signal_state.resized) {
    signal_state.resized = 0;
    screen_->update_size();
    arm_signal_state();
    render();
  }
  if (signal_state.end_requested != 0) end_from_outside(signal_state.end_requested);
  // The terminal is gone (the window closed while SIGHUP is ignored): end as SIGHUP would.
  if (input_closed_) end_from_outside(SIGHUP);
}

void TerminalMachine::pump_input() {
  const Clock::time_point now = coarse_now();
  if (now - last_look_ < look_interval) return;
  look_at_terminal(now);
}

void TerminalMachine::look_at_terminal(Clock::time_point now) {
  last_look_ = now;
  read_input(now);
  handle_signals();
  if (now - last_frame_ >= frame_interval) render();
}

void TerminalMachine::read_input(Clock::time_point now) {
  // Keys the program has not taken yet hold what follows in the terminal, which then holds the
  // sender: nothing is lost and memory stays bounded however much is pasted. While the window is
  // too small, input waits there too: nothing is acted on out of sight.
  if (keys_buffered() >= max_buffered_keys || !screen_->fits()) return;
  while (!input_closed_) {
    pollfd ready{options_.input_fd, POLLIN, 0};
    const int count = ::poll(&ready, 1, 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    if ((ready.revents & POLLIN) == 0) {
      input_closed_ = true;  // hung up: nothing will come any more
      break;
    }
    char buffer[4096];
    const ssize_t got = ::read(options_.input_fd, buffer, sizeof buffer);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) {
      input_closed_ = true;
      break;
    }
    decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(got)), events_);
    last_input_ = now;
  }
  if (decoder_.waiting() && now - last_input_ >= escape_timeout) decoder_.expire(events_);
  if (events_.empty()) return;
  apply(events_);
}

void TerminalMachine::apply(std::vector<InputEvent>& events) {
  // A press and its release that arrive together would leave the button never seen down: the
  // release and what follows it wait for the next look at the terminal.
  unsigned pressed_now = 0;
  std::size_t done = 0;
  for (; done < events.size(); ++done) {
    const InputEvent& event = events[done];
    if (event.kind == InputKind::key) {
      if (event.key == key::ctrl_z) {
        // Typed, the terminal's suspend character (the raw modes keep it from the line
        // discipline): acted on at the next look, after the keys before it.
        signal_state.suspend_requested = 1;
        continue;
      }
      push_key(event.key);
      continue;
    }
    if (event.kind == InputKind::paste) {
      push_pasted(event.key);
      continue;
    }
    if (!mouse().installed()) continue;
    if (event.kind == InputKind::release && (pressed_now & 1u << event.button) != 0) break;
    const bool on_screen = event.row < screen_rows && event.col < screen_cols;
    // A click beside the 80 x 25 screen of a larger terminal is no click on its edge.
    if ((event.kind == InputKind::press || event.kind == InputKind::wheel) && !on_screen) continue;
    const int x = std::min(event.col, screen_cols - 1) * 8;
    const int y = std::min(event.row, screen_rows - 1) * 8;
    switch (event.kind) {
      case InputKind::press:
        mouse().press(x, y, event.button);
        pressed_now |= 1u << event.button;
        break;
      case InputKind::release:
        mouse().move_to(x, y);
        mouse().release(event.button);
        break;
      case InputKind::move:
        mouse().move_to(x, y);
        break;
      case InputKind::wheel:
        mouse().turn_wheel(event.notches);
        break;
      case InputKind::key:
      case InputKind::paste:
        break;
    }
  }
  events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(done));
}

void TerminalMachine::render() {
  PointerOverlay pointer;
  if (mouse().pointer_visible()) {
    pointer.visible = true;
    pointer.row = mouse().pointer_row();
    pointer.col = mouse().pointer_col();
    pointer.screen_mask = mouse().screen_mask();
    pointer.pointer_mask = mouse().pointer_mask();
  }
  screen_->render(video(), pointer);
  last_frame_ = coarse_now();
}

void TerminalMachine::present() {
  render();
}

void TerminalMachine::idle() {
  render();
  // Nothing on the screen changes by itself, so the wait has no end but input, a signal or the
  // print server's answer; except while a sequence waits for its rest, or a held button repeats
  // what it does.
  int wait_ms = options_.idle_limit ? static_cast<int>(options_.idle_limit->count()) : -1;
  if (decoder_.waiting()) {
    const auto left =
        std::chrono::ceil<milliseconds>(escape_timeout - (coarse_now() - last_input_));
    wait_ms = std::clamp(static_cast<int>(left.count()), 1, idle_wait_ms);
  } else if (mouse().any_button_down() || keys_buffered() > 0 || input_closed_ || wake_read_ < 0) {
    wait_ms = idle_wait_ms;
  }
  // Input that waits for a larger window must not end the wait at once: then only a signal (the
  // resize) or the time does.
  const bool take_input = !input_closed_ && screen_->fits();
  std::array<pollfd, 2> ready{
      {{take_input ? options_.input_fd : -1, POLLIN, 0}, {wake_read_, POLLIN, 0}}};
  ::poll(ready.data(), ready.size(), wait_ms);
  if ((ready[1].revents & POLLIN) != 0) {
    char drained[64];
    while (::read(wake_read_, drained, sizeof drained) > 0) {
    }
  }
  look_at_terminal(coarse_now());
}

void TerminalMachine::sleep(std::chrono::microseconds duration) {
  render();
  const Clock::time_point deadline = Clock::now() + duration;
  for (;;) {
    const Clock::duration left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) break;
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    timespec wait{static_cast<time_t>(seconds.count()),
                  static_cast<long>(std::chrono::nanoseconds(left - seconds).count())};
    if (nanosleep(&wait, nullptr) != 0) handle_signals();
  }
}

void TerminalMachine::tone(std::uint16_t, std::chrono::microseconds duration) {
  // A terminal has no speaker to tune; the tone keeps its time.
  sleep(duration);
}

void TerminalMachine::bell(BeepKind) {
  screen_->bell();
}

AdapterAnswers TerminalMachine::adapter() const {
  AdapterAnswers answers;
  if (colour_) {
    answers.vga = true;
    answers.colour_crtc = true;
  } else {
    answers.mono_crtc = true;  // and no Hercules status bit: a plain MDA
  }
  return answers;
}

DosDate TerminalMachine::date() {
  return local_dos_date();
}

DosTime TerminalMachine::time_of_day() {
  return local_dos_time();
}

std::string TerminalMachine::config_directory() {
  if (config_directory_.empty()) config_directory_ = process_config_directory();
  return config_directory_;
}

}  // namespace lorvane::platform
