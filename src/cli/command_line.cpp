#include "cli/command_line.h"

#include <string_view>

namespace lorvane::cli {

namespace {

constexpr std::string_view usage =
    "Usage: lorvane [DIRECTORY | FILE]\n"
    "       lorvane --help | --version\n"
    "\n"
    "Without arguments Lorvane opens its full screen in the current directory; given a\n"
    "directory it starts there, given a file it starts in the file's directory on that file.\n"
    "The screen needs a terminal of at least 80 columns and 25 rows; Q or Esc quits.\n"
    "\n"
    "  -h, --help     show this text and exit\n"
    "  -V, --version  show the version and exit\n";

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  CommandLine result;
  bool options_ended = false;
  std::vector<std::string> operands;
  for (const std::string& argument : arguments) {
    if (options_ended || argument == "-" || argument.size() < 2 || argument[0] != '-') {
      operands.push_back(argument);
    } else if (argument == "--") {
      options_ended = true;
    } else if (argument == "-h" || argument == "--help") {
      return {Action::help, {}, {}};
    } else if (argument == "-V" || argument == "--version") {
      return {Action::version, {}, {}};
    } else if (result.error.empty()) {
      const std::string_view name(argument);
      const std::string shown =
          printable(argument.starts_with("--") ? name.substr(0, name.find('=')) : name);
      result.error = argument.starts_with("--help=") || argument.starts_with("--version=")
                         ? "option '" + shown + "' takes no value"
                         : "unknown option '" + shown + "'";
    }
  }
  if (result.error.empty() && operands.size() > 1) {
    result.error = "too many arguments: give one directory or file";
  }
  if (!result.error.empty()) {
    result.action = Action::usage_error;
  } else if (operands.size() == 1) {
    result.start_path = operands[0];
  }
  return result;
}

std::string printable(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string shown;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 0x20 || byte == 0x7F) {
      shown += {'\\', 'x', hex[byte >> 4], hex[byte & 0x0F]};
    } else {
      shown += ch;
    }
  }
  return shown;
}

std::string usage_text() {
  return std::string(usage);
}

std::string version_text() {
  return std::string("lorvane ") + LORVANE_VERSION + "\n";
}

}  // namespace lorvane::cli
