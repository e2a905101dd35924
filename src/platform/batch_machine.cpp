#include "platform/batch_machine.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>
#include <thread>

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

}  // namespace

BatchMachine::BatchMachine(std::unique_ptr<DeviceBackend> devices)
    : Machine(false), devices_(std::move(devices)) {
  set_dos(std::make_unique<Dos>(root_drive(), 2, *devices_));
}

BatchMachine::~BatchMachine() {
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

}  // namespace lorvane::platform
