#pragma once
// What main needs to run the program on the user's terminal.

#include <memory>
#include <string>

#include "platform/terminal/terminal_machine.h"

namespace lorvane::platform {

// The terminal machine of this process: standard input and output as the terminal, $TERM as its
// type, the locale's character set, the mouse where the terminal reports one, the CUPS printers
// behind the DOS printer ports, and the signal handlers that put the terminal back. Null with
// `error` set (a sentence for the user) when there is no terminal it can use.
std::unique_ptr<TerminalMachine> make_terminal_machine(std::string& error);

}  // namespace lorvane::platform
