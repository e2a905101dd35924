#include "platform/batch_machine.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/host_files.h"
#include "platform/local_clock.h"
#include "platform/terminal/config_directory.h"

namespace lorvane::platform {

namespace {

// Drive C: is the root; its current directory is the process's, below the root.
std::vector<DriveMapping> root_drive() {
  std::error_code error;
  std::string directory = std::filesystem::current_path(error).string();
  if (error) directory.clear();
  while (!directory.empty() && directory.front() == '/') directory.erase(0, 1);
  return {{'C', "/", directory}};
}

// The paths to remove when a signal ends the command. A signal handler reads them, so they are
// fixed buffers, and an entry counts only once its path is whole.
struct RemovedPath {
  std::array<char, 4096> path{};
  volatile sig_atomic_t in_use = 0;
};
std::array<RemovedPath, 4> removed_paths;

// Every signal whose default action ends the process and that comes from outside rather than
// from a fault of the program's own: a quit, a closed pipe, a timer or a limit ends it as an
// interrupt does.
constexpr std::array<int, 12> interrupting_signals = {SIGHUP,  SIGINT,  SIGQUIT,   SIGPIPE,
                                                      SIGALRM, SIGTERM, SIGUSR1,   SIGUSR2,
                                                      SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
std::array<struct sigaction, interrupting_signals.size()> saved_actions;

extern "C" void remove_and_end(int signal_number) {
  for (std::size_t i = removed_paths.size(); i-- > 0;) {
    if (removed_paths[i].in_use == 0) continue;
    // Both are safe in a signal handler; the one that does not fit the entry fails harmlessly.
    if (unlink(removed_paths[i].path.data()) != 0) rmdir(removed_paths[i].path.data());
  }
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

}  // namespace

void remove_on_interrupt(const std::string& path) {
  if (path.size() >= RemovedPath{}.path.size()) return;
  for (RemovedPath& entry : removed_paths) {
    if (entry.in_use != 0) continue;
    std::memcpy(entry.path.data(), path.c_str(), path.size() + 1);
    entry.in_use = 1;
    return;
  }
}

void make_removable(const std::function<std::string()>& make) {
  sigset_t held;
  sigset_t before;
  sigemptyset(&held);
  for (const int number : interrupting_signals) sigaddset(&held, number);
  pthread_sigmask(SIG_BLOCK, &held, &before);
  const std::string path = make();
  if (!path.empty()) remove_on_interrupt(path);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

std::string make_removable_directory(const std::string& parent, const std::string& prefix) {
  std::string directory;
  make_removable([&] { return directory = make_private_directory(parent, prefix); });
  return directory;
}

void forget_on_interrupt(const std::string& path) {
  for (RemovedPath& entry : removed_paths) {
    if (entry.in_use != 0 && path == entry.path.data()) entry.in_use = 0;
  }
}

BatchMachine::BatchMachine(std::unique_ptr<DeviceBackend> devices)
    : Machine(false), devices_(std::move(devices)) {
  set_dos(std::make_unique<Dos>(root_drive(), 2, *devices_));
  struct sigaction action {};
  action.sa_handler = remove_and_end;
  // One removal at a time: a second signal waits until the first ends the process.
  sigemptyset(&action.sa_mask);
  for (const int number : interrupting_signals) sigaddset(&action.sa_mask, number);
  for (std::size_t i = 0; i < interrupting_signals.size(); ++i) {
    sigaction(interrupting_signals[i], &action, &saved_actions[i]);
    // A signal the caller ignores (a background job's SIGINT, nohup's SIGHUP) stays ignored.
    if (saved_actions[i].sa_handler == SIG_IGN)
      sigaction(interrupting_signals[i], &saved_actions[i], nullptr);
  }
}

BatchMachine::~BatchMachine() {
  for (std::size_t i = 0; i < interrupting_signals.size(); ++i)
    sigaction(interrupting_signals[i], &saved_actions[i], nullptr);
  // Handles still open close into the devices, which go before the base class's DOS layer.
  set_dos(nullptr);
}

AdapterAnswers BatchMachine::adapter() const {
  AdapterAnswers answers;
  answers.vga = true;
  answers.colour_crtc = true;
  return answers;
}

DosDate BatchMachine::date() {
  return local_dos_date();
}

DosTime BatchMachine::time_of_day() {
  return local_dos_time();
}

void BatchMachine::sleep(std::chrono::microseconds duration) {
  std::this_thread::sleep_for(duration);
}

void BatchMachine::tone(std::uint16_t, std::chrono::microseconds) {
  // No speaker and nobody waiting for the sound.
}

void BatchMachine::bell(BeepKind) {
  // The command tells what went wrong in words on standard error instead.
}

void BatchMachine::idle() {
  // No input ever comes; a loop that waits for some gives the processor away meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

std::string BatchMachine::config_directory() {
  if (config_directory_.empty()) config_directory_ = process_config_directory();
  return config_directory_;
}

bool standard_error_is_terminal() {
  return isatty(STDERR_FILENO) == 1;
}

bool standard_input_is_terminal() {
  return isatty(STDIN_FILENO) == 1;
}

bool standard_output_is_terminal() {
  return isatty(STDOUT_FILENO) == 1;
}

}  // namespace lorvane::platform
