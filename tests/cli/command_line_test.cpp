/*
 * Checks parse_command_line, which turns the arguments after the program name into a CommandLine.
 * Its action is screen, help, version, print or usage_error, and it carries a start path, a
 * PrintRequest or a one-line error. Options are read in separate, attached and "=" forms, and "--"
 * ends them. The print subcommand adds queue, copies, page, layout and encoding overrides, each
 * with its own range of values. printable is checked as well: it escapes the bytes a terminal
 * would act on, so arguments can be echoed inside error lines.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace lorvane::cli {
namespace {

TEST(CommandLine, BadUsageGivesOneLineReasons) {
  // One message covers every option that --pages refuses. It is shared by the cases that pair
  // --pages with -o, -d, -n or -P, whether --pages comes before or after them.
  const std::string pages_alone =
      "--pages counts every page of each file and prints nothing: it takes no -d, -o, -n or -P";
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  // The last -P range ends at 2^64 + 1, past what a 64-bit unsigned value holds. Wrapped, it would
  // read as 1-1, so it must be rejected as out of range. Arguments holding control bytes come back
  // escaped in the message.
  const Case cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--frob=1", "x"}, "unknown option '--frob'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-Vx"}, "unknown option '-Vx'"},
      {{"a", "b"}, "too many arguments: give one directory or file"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"-\x1b[2J"}, "unknown option '-\\x1B[2J'"},  // never raw control bytes to the terminal
      {{"-d", "lp"}, "unknown option '-d'"},         // printer options belong to print
      {{"print", "-o"}, "option '-o' needs a value"},
      {{"print", "--wrap=cut", "f"}, "option '--wrap' takes smart, word or none, not 'cut'"},
      {{"print", "--tabs", "4", "f"}, "option '--tabs' takes classic or standard, not '4'"},
      {{"print", "--output="}, "option '--output' needs a file name"},
      {{"print", "-d", "", "f"}, "option '-d' needs a queue name"},
      {{"print", "--pages=1", "f"}, "option '--pages' takes no value"},
      {{"print", "--pages", "-o", "x", "f"}, pages_alone},
      {{"print", "-d", "q", "--pages", "f"}, pages_alone},
      {{"print", "--pages", "-n", "1", "f"}, pages_alone},
      {{"print", "--pages", "-P", "2-", "f"}, pages_alone},
      {{"print", "-n", "0", "f"}, "option '-n' takes a number from 1 to 99, not '0'"},
      {{"print", "--copies=1x", "f"}, "option '--copies' takes a number from 1 to 99, not '1x'"},
      {{"print", "-n", "\x1b", "f"}, "option '-n' takes a number from 1 to 99, not '\\x1B'"},
      {{"print", "-m", "4", "f"}, "option '-m' takes a number from 0 to 3, not '4'"},
      {{"print", "--left", "-1", "f"}, "option '--left' takes a number from 0 to 999, not '-1'"},
      {{"print", "--right", "32769", "f"},
       "option '--right' takes a number from 0 to 32768, not '32769'"},
      {{"print", "--length", "256", "f"},
       "option '--length' takes a number from 0 to 255, not '256'"},
      {{"print", "-P", "5-3", "f"},
       "option '-P' takes pages as a list of N, N-M and N- (1 to 9999999999), not '5-3'"},
      {{"print", "-P", "0", "f"},
       "option '-P' takes pages as a list of N, N-M and N- (1 to 9999999999), not '0'"},
      {{"print", "-P", "10000000000", "f"},
       "option '-P' takes pages as a list of N, N-M and N- (1 to 9999999999), not '10000000000'"},
      {{"print", "-P", "1-18446744073709551617", "f"},
       "option '-P' takes pages as a list of N, N-M and N- (1 to 9999999999), not "
       "'1-18446744073709551617'"},
      {{"print", "-d", "q", "-o", "x.prn", "f"},
       "give either a printer (-d) or an output file (-o), not both"},
      {{"print", "-Vx", "f"}, "unknown option '-Vx'"},
      {{"print", "--frob", "f"}, "unknown option '--frob'"},
      {{"print", "--encoding", "utf-16", "f"},
       "option '--encoding' takes auto, utf-8, cp437 or latin-1, not 'utf-16'"},
      {{"print", "--encoding=", "f"},
       "option '--encoding' takes auto, utf-8, cp437 or latin-1, not ''"},
  };
  // The expected text labels a failing action so the case can be found.
  for (const Case& c : cases) {
    const CommandLine line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, Action::usage_error) << c.error;
    EXPECT_EQ(line.error, c.error);
  }
}

// With no argument the start path is empty, and a lone "-" is taken as a path rather than an
// option.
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

// Help and version are chosen even when other arguments are wrong or too many, and even after
// print. A -V that follows an unknown option still wins. rfind at position 0 tests that a text
// starts with the given prefix.
TEST(CommandLine, HelpAndVersionWinOverTheRest) {
  EXPECT_EQ(parse_command_line({"--help"}).action, Action::help);
  EXPECT_EQ(parse_command_line({"-h", "a", "b"}).action, Action::help);
  EXPECT_EQ(parse_command_line({"--bogus", "-V"}).action, Action::version);
  EXPECT_EQ(parse_command_line({"--version"}).action, Action::version);
  EXPECT_EQ(parse_command_line({"print", "-n", "0", "--help"}).action, Action::help);
  EXPECT_EQ(parse_command_line({"print", "-V"}).action, Action::version);
  EXPECT_EQ(usage_text().rfind("Usage: lorvane [DIRECTORY | FILE]\n", 0), 0u);
  EXPECT_NE(usage_text().find("lorvane print [OPTION]... [FILE]..."), std::string::npos);
  EXPECT_EQ(version_text("ncursesw 6.4").rfind("lorvane ", 0), 0u);
  EXPECT_NE(version_text("ncursesw 6.4").find("\nbuilt with ncursesw 6.4\n"), std::string::npos);
}

// -dOffice and -m0 attach their values, --page-range and --right use "=", and the rest take the
// next argument. After "--", "--odd name" is a file, and "-" stays in the file list.
TEST(CommandLine, PrintTakesEveryOverrideInEitherForm) {
  const CommandLine line = parse_command_line(
      {"print",      "-dOffice",    "-n",        "3",           "--page-range=2-5",
       "-m0",        "--no-header", "--numbers", "--left",      "5",
       "--right=72", "--length",    "60",        "--wrap=word", "--tabs",
       "standard",   "a.txt",       "-",         "--",          "--odd name"});
  ASSERT_EQ(line.action, Action::print) << line.error;
  const PrintRequest& print = line.print;
  EXPECT_EQ(print.queue, "Office");
  EXPECT_EQ(print.copies, 3);
  EXPECT_EQ(print.pages, (std::vector<print::PageRange>{{2, 5}}));
  EXPECT_EQ(print.print_mode, 0);
  EXPECT_EQ(print.header, false);
  EXPECT_EQ(print.line_numbers, true);
  EXPECT_EQ(print.left_margin, 5);
  EXPECT_EQ(print.right_margin, 72);
  EXPECT_EQ(print.page_length, 60);
  EXPECT_EQ(print.wrap, WrapRule::word);
  EXPECT_EQ(print.tabs, print::TabRule::standard);
  EXPECT_FALSE(print.count_pages);
  EXPECT_EQ(print.files, (std::vector<std::string>{"a.txt", "-", "--odd name"}));
}

// Pages as lp takes them: lists of pages, ranges and open ends, past 65,535.
TEST(CommandLine, PageRangesAreListsWithOpenEnds) {
  // end is the last page of a default-built PageRange, which is the value an open range such as
  // "8-" takes as its end.
  constexpr std::uint64_t end = print::PageRange{}.last;
  struct Case {
    const char* pages;
    std::vector<print::PageRange> ranges;
  };
  // A leading "-4" reads as pages 1 to 4, and page numbers past 65,535 are kept whole, up to
  // 9999999999.
  const Case cases[] = {
      {"65530", {{65530, 65530}}},
      {"65530-", {{65530, end}}},
      {"65536-70000", {{65536, 70000}}},
      {"1-9999999999", {{1, 9999999999}}},
      {"1,3-5,8-", {{1, 1}, {3, 5}, {8, end}}},
      {"-4,9", {{1, 4}, {9, 9}}},
  };
  for (const Case& c : cases) {
    const CommandLine line = parse_command_line({"print", "-P", c.pages, "f"});
    ASSERT_EQ(line.action, Action::print) << c.pages << ": " << line.error;
    EXPECT_EQ(line.print.pages, c.ranges) << c.pages;
  }
  // Empty lists, empty items, reversed or doubled dashes, page 0, a lone "-", a non-number and
  // pages past the limit all give the -P error.
  for (const char* bad : {"", ",", "1,", "3-2", "-", "0", "1-x", "1--2", "10000000000"}) {
    const CommandLine line = parse_command_line({"print", "-P", bad, "f"});
    EXPECT_EQ(line.action, Action::usage_error) << bad;
    EXPECT_EQ(line.error.rfind("option '-P' takes pages as a list of N, N-M and N-", 0), 0u)
        << bad << ": " << line.error;
  }
  // --title= gives an empty title rather than an error, unlike --output=, which needs a name.
  EXPECT_EQ(parse_command_line({"print", "-t", "Minutes", "f"}).print.title, "Minutes");
  EXPECT_EQ(parse_command_line({"print", "--title=", "f"}).print.title, "");
}

// Overrides that are not given stay unset. copies still starts at 1, and --header sets header to
// true.
TEST(CommandLine, PrintLeavesUnsetOverridesEmpty) {
  const CommandLine line =
      parse_command_line({"print", "-o", "out.pdf", "-P", "7", "--header", "f"});
  ASSERT_EQ(line.action, Action::print) << line.error;
  EXPECT_FALSE(line.print.count_pages);
  EXPECT_EQ(line.print.output_file, "out.pdf");
  EXPECT_EQ(line.print.pages, (std::vector<print::PageRange>{{7, 7}}));
  EXPECT_FALSE(line.print.print_mode);
  EXPECT_EQ(line.print.header, true);
  EXPECT_FALSE(line.print.line_numbers);
  EXPECT_FALSE(line.print.left_margin);
  EXPECT_FALSE(line.print.page_length);
  EXPECT_EQ(line.print.copies, 1);
  EXPECT_FALSE(line.print.encoding);
  // A file named print is reached through a path.
  EXPECT_EQ(parse_command_line({"./print"}).start_path, "./print");
}

// Upper- and lower-case spellings are both accepted, and several encodings have more than one
// name.
TEST(CommandLine, PrintTakesAnEncodingByAnyOfItsNames) {
  using print::TextEncoding;
  const std::pair<const char*, TextEncoding> cases[] = {
      {"auto", TextEncoding::automatic}, {"UTF-8", TextEncoding::utf8},
      {"utf8", TextEncoding::utf8},      {"cp437", TextEncoding::cp437},
      {"latin-1", TextEncoding::latin1}, {"ISO-8859-1", TextEncoding::latin1},
  };
  for (const auto& [name, encoding] : cases) {
    const CommandLine line = parse_command_line({"print", "--encoding", name, "f"});
    ASSERT_EQ(line.action, Action::print) << name << ": " << line.error;
    EXPECT_EQ(line.print.encoding, encoding) << name;
  }
}

// printable leaves valid UTF-8 text as it is and writes each control byte as \x followed by two
// upper-case hex digits.
TEST(CommandLine, PrintableKeepsTextButShowsControlBytes) {
  EXPECT_EQ(printable("caf\xC3\xA9 notes.txt"), "caf\xC3\xA9 notes.txt");
  EXPECT_EQ(printable("a\tb\x7F\n"), "a\\x09b\\x7F\\x0A");
  // Characters a terminal acts on, however they are spelled, and bytes that are no UTF-8 (a
  // lone 0x9B is CSI to a terminal in an 8-bit code).
  const std::pair<std::string, std::string> cases[] = {
      {"\xC2\x9B"
       "31m",
       "\\u009B31m"},  // CSI as a C1 control
      {"\xC2\x85\xC2\x80\xC2\x9F", "\\u0085\\u0080\\u009F"},
      {"evil\xE2\x80\xAEtxt.exe", "evil\\u202Etxt.exe"},  // right-to-left override
      {"\xE2\x80\xAA\xE2\x80\xAD\xE2\x81\xA6\xE2\x81\xA9", "\\u202A\\u202D\\u2066\\u2069"},
      {"\xE2\x80\x8E\xE2\x80\x8F\xD8\x9C", "\\u200E\\u200F\\u061C"},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       "a\\u2028b\\u2029"},  // line and paragraph separators
      {"\x9B"
       "2J",
       "\\x9B2J"},  // not UTF-8: each byte shown
      {"caf\xE9", "caf\\xE9"},
      {"\xC0\xAF\xED\xA0\x80\xE2\x80", "\\xC0\\xAF\\xED\\xA0\\x80\\xE2\\x80"},
      {"\xE2\x80\x8B\xE4\xB8\xAD\xF0\x9F\x98\x80", "\xE2\x80\x8B\xE4\xB8\xAD\xF0\x9F\x98\x80"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(printable(text), shown) << shown;
}

}  // namespace
}  // namespace lorvane::cli
