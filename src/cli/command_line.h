#pragma once
// The command line: what the user asked for when starting the program, parsed and checked
// before anything opens the terminal or a printer.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "print/job_host.h"
#include "text/text_encoding.h"

namespace lorvane::cli {

enum class Action {
  screen,       // the full-screen program
  print,        // print files without the screen
  help,         // usage on standard output
  version,      // the version on standard output
  usage_error,  // a one-line error, then the usage, on standard error
};

// How a line longer than the margins allow goes on: on the next line, cut at its last blank,
// and that next line joined to the line after it (`smart`) or not (`word`); or not at all, as
// the printer takes it (`none`: no right margin).
enum class WrapRule : std::uint8_t { smart, word, none };

// Settings given for one batch print; each one left empty keeps the saved setting.
struct PrintRequest {
  std::vector<std::string> files;  // "-" is standard input; none: standard input, when no terminal
  std::string queue;               // -d: a CUPS queue by name
  std::string output_file;         // -o: a file; "-" is standard output
  int copies = 1;
  // -P: the pages of each file, range by range in the order given; none: every page.
  std::vector<print::PageRange> pages;
  std::string title;  // -t: the job's title; empty: from the files' names
  std::optional<int> print_mode;
  std::optional<bool> header;
  std::optional<bool> line_numbers;
  std::optional<int> left_margin;
  std::optional<int> right_margin;
  std::optional<int> page_length;
  // --encoding: every file read so (auto too); left empty, each file's choice kept on the screen.
  std::optional<print::TextEncoding> encoding;
  std::optional<WrapRule> wrap;                   // --wrap
  print::TabRule tabs = print::TabRule::classic;  // --tabs
  bool count_pages = false;  // --pages: the page count of each mode instead of printing
};

struct CommandLine {
  Action action = Action::screen;
  std::string start_path;  // a directory to start in, or a file to start on
  PrintRequest print;
  std::string error;  // for usage_error: one line, without the program's name
};

// Parses the arguments after the program's name.
CommandLine parse_command_line(const std::vector<std::string>& arguments);

// Text from outside (names, paths, a server's words) made safe to write to a terminal: control
// bytes and bytes that are no UTF-8 become \xNN; C1 controls and the characters that reorder or
// break a line (U+061C, U+200E, U+200F, U+2028-U+202E, U+2066-U+2069) become \uNNNN.
std::string printable(std::string_view text);

// The usage text, ending with a line end.
std::string usage_text();

// "lorvane 6.6", a line end, and the libraries it was built with on a line of their own.
std::string version_text(const std::string& libraries);

}  // namespace lorvane::cli
