#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvane::cli {
namespace {

TEST(CommandLine, BadUsageGivesOneLineReasons) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frob=1", "x"}, "unknown option '--frob'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-Vx"}, "unknown option '-Vx'"},
      {{"a", "b"}, "too many arguments: give one directory or file"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"-\x1b[2J"}, "unknown option '-\\x1B[2J'"},  // never raw control bytes to the terminal
  };
  for (const Case& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, Action::usage_error) << c.error;
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLine, ScreenStartsWhereAsked) {
  struct Case {
    std::vector<std::string> arguments;
    std::string start_path;
  };
  const Case cases[] = {
      {{}, ""},
      {{"/etc"}, "/etc"},
      {{"-"}, "-"},
      {{"--", "-notes.txt"}, "-notes.txt"},  // after "--" a name like an option is a path
  };
  for (const Case& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, Action::screen) << c.start_path;
    EXPECT_EQ(line.start_path, c.start_path);
  }
}

TEST(CommandLine, HelpAndVersionWinOverTheRest) {
  EXPECT_EQ(parse_command_line({"--help"}).action, Action::help);
  EXPECT_EQ(parse_command_line({"-h", "a", "b"}).action, Action::help);
  EXPECT_EQ(parse_command_line({"--bogus", "-V"}).action, Action::version);
  EXPECT_EQ(parse_command_line({"--version"}).action, Action::version);
  EXPECT_EQ(usage_text().rfind("Usage: lorvane [DIRECTORY | FILE]\n", 0), 0u);
  EXPECT_EQ(version_text().rfind("lorvane ", 0), 0u);
}

TEST(CommandLine, PrintableKeepsTextButShowsControlBytes) {
  EXPECT_EQ(printable("caf\xC3\xA9 notes.txt"), "caf\xC3\xA9 notes.txt");
  EXPECT_EQ(printable("a\tb\x7F\n"), "a\\x09b\\x7F\\x0A");
}

}  // namespace
}  // namespace lorvane::cli
