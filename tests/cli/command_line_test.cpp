#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvane::cli {
namespace {

struct ErrorCase {
  std::vector<std::string> arguments;
  std::string error;
};

TEST(CommandLine, BadUsageGivesOneLineReasons) {
  const ErrorCase cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-d", "lp"}, "unknown option '-d'"},  // printer options belong to print
      {{"a", "b"}, "too many arguments: give one directory or file"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"print"}, "print needs at least one file"},
      {{"print", "-o"}, "option '-o' needs a value"},
      {{"print", "--output="}, "option '--output' needs a file name"},
      {{"print", "-n", "0", "f"}, "option '-n' takes a number from 1 to 99, not '0'"},
      {{"print", "--copies=1x", "f"}, "option '--copies' takes a number from 1 to 99, not '1x'"},
      {{"print", "-m", "4", "f"}, "option '-m' takes a number from 0 to 3, not '4'"},
      {{"print", "--left", "-1", "f"}, "option '--left' takes a number from 0 to 999, not '-1'"},
      {{"print", "--length", "256", "f"},
       "option '--length' takes a number from 0 to 255, not '256'"},
      {{"print", "-P", "5-3", "f"},
       "option '-P' takes pages as FIRST or FIRST-LAST (1 to 65535), not '5-3'"},
      {{"print", "-P", "0", "f"},
       "option '-P' takes pages as FIRST or FIRST-LAST (1 to 65535), not '0'"},
      {{"print", "-P", "2-", "f"},
       "option '-P' takes pages as FIRST or FIRST-LAST (1 to 65535), not '2-'"},
      {{"print", "-d", "q", "-o", "x.prn", "f"},
       "give either a printer (-d) or an output file (-o), not both"},
      {{"print", "-Vx", "f"}, "unknown option '-Vx'"},
  };
  for (const ErrorCase& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, Action::usage_error) << c.error;
    EXPECT_EQ(line.error, c.error);
  }
}

TEST(CommandLine, ScreenStartsWhereAsked) {
  EXPECT_EQ(parse_command_line({}).action, Action::screen);
  EXPECT_EQ(parse_command_line({}).start_path, "");
  const CommandLine dir = parse_command_line({"/etc"});
  EXPECT_EQ(dir.action, Action::screen);
  EXPECT_EQ(dir.start_path, "/etc");
  // After "--" a name that looks like an option is a path.
  EXPECT_EQ(parse_command_line({"--", "-notes.txt"}).start_path, "-notes.txt");
  EXPECT_EQ(parse_command_line({"print"}).action, Action::usage_error);
  EXPECT_EQ(parse_command_line({"./print"}).start_path, "./print");
}

TEST(CommandLine, HelpAndVersionWinOverTheRest) {
  EXPECT_EQ(parse_command_line({"--help"}).action, Action::help);
  EXPECT_EQ(parse_command_line({"-h", "a", "b"}).action, Action::help);
  EXPECT_EQ(parse_command_line({"print", "-V"}).action, Action::version);
  EXPECT_EQ(parse_command_line({"--version"}).action, Action::version);
  EXPECT_NE(usage_text().find("lorvane print [OPTION]... FILE..."), std::string::npos);
  EXPECT_EQ(version_text().rfind("lorvane ", 0), 0u);
}

TEST(CommandLine, PrintTakesEveryOverrideInEitherForm) {
  const CommandLine line = parse_command_line(
      {"print", "-dOffice", "-n", "3", "--page-range=2-5", "-m0", "--no-header", "--numbers",
       "--left", "5", "--right=72", "--length", "60", "a.txt", "-", "--", "--odd name"});
  ASSERT_EQ(line.action, Action::print) << line.error;
  const PrintRequest& print = line.print;
  EXPECT_EQ(print.queue, "Office");
  EXPECT_EQ(print.copies, 3);
  EXPECT_EQ(print.first_page, 2);
  EXPECT_EQ(print.last_page, 5);
  EXPECT_EQ(print.print_mode, 0);
  EXPECT_EQ(print.header, false);
  EXPECT_EQ(print.line_numbers, true);
  EXPECT_EQ(print.left_margin, 5);
  EXPECT_EQ(print.right_margin, 72);
  EXPECT_EQ(print.page_length, 60);
  EXPECT_FALSE(print.count_pages);
  EXPECT_EQ(print.files, (std::vector<std::string>{"a.txt", "-", "--odd name"}));
}

TEST(CommandLine, PrintLeavesUnsetOverridesEmpty) {
  const CommandLine line =
      parse_command_line({"print", "--pages", "-o", "out.pdf", "-P", "7", "f"});
  ASSERT_EQ(line.action, Action::print) << line.error;
  EXPECT_TRUE(line.print.count_pages);
  EXPECT_EQ(line.print.output_file, "out.pdf");
  EXPECT_EQ(line.print.first_page, 7);
  EXPECT_FALSE(line.print.last_page);
  EXPECT_FALSE(line.print.print_mode);
  EXPECT_FALSE(line.print.header);
  EXPECT_FALSE(line.print.left_margin);
  EXPECT_EQ(line.print.copies, 1);
}

}  // namespace
}  // namespace lorvane::cli
