#pragma once
// The command line: what the user asked for when starting the program, parsed and checked
// before anything opens the terminal.

#include <string>
#include <string_view>
#include <vector>

namespace lorvane::cli {

enum class Action {
  screen,       // the full-screen program
  help,         // usage on standard output
  version,      // the version on standard output
  usage_error,  // a one-line error, then the usage, on standard error
};

struct CommandLine {
  Action action = Action::screen;
  std::string start_path;  // a directory to start in, or a file to start on
  std::string error;       // for usage_error: one line, without the program's name
};

// Parses the arguments after the program's name.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// Text from the command line made safe to write to a terminal: control bytes become \xNN.
std::string printable(std::string_view text);

// The usage text, ending with a line end.
std::string usage_text();

// "lorvane 6.6", with a line end.
std::string version_text();

}  // namespace lorvane::cli
