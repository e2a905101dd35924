#include "platform/terminal/terminal_factory.h"

#include <clocale>

#include "platform/cups/cups_devices.h"

namespace lorvane::platform {

std::unique_ptr<TerminalMachine> make_terminal_machine(std::string& error) {
  // The terminal's character set is the one the user's locale names.
  std::setlocale(LC_CTYPE, "");
  TerminalOptions options;
  options.devices = make_cups_device_backend();
  return TerminalMachine::open(std::move(options), error);
}

}  // namespace lorvane::platform
