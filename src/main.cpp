// Lorvane: prints plain text files well from a Linux terminal.

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/cups/cups_devices.h"
#include "platform/terminal/terminal_machine.h"
#include "shell/run.h"

int main() {
  // The terminal's character set comes from the locale.
  std::setlocale(LC_ALL, "");
  lorvane::platform::TerminalOptions options;
  options.devices = lorvane::platform::make_cups_device_backend();
  std::string error;
  auto machine = lorvane::platform::TerminalMachine::open(std::move(options), error);
  if (machine == nullptr) {
    std::fprintf(stderr, "lorvane: %s\n", error.c_str());
    return 1;
  }
  return lorvane::shell::run_program(*machine, machine->start_notice());
}
