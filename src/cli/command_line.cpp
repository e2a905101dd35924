/*
 * Turns the arguments after the program's name into a CommandLine and formats the texts the
 * program prints about itself. A leading "print" chooses batch printing and its full option table;
 * otherwise only --help and --version are known, and at most one path is taken. Parser::run walks
 * the arguments, take_option finds each option and its value, and apply stores the value in the
 * PrintRequest. finish_print checks the combinations at the end. The first error's message is
 * kept, but --help or --version later on still decides the action. printable makes outside text
 * harmless before it goes into an error message.
 */
#include "cli/command_line.h"

#include <charconv>
#include <cstddef>
#include <span>
#include <string_view>

namespace lorvane::cli {

namespace {

constexpr std::string_view usage =
    "Usage: lorvane [DIRECTORY | FILE]\n"
    "       lorvane print [OPTION]... [FILE]...\n"
    "       lorvane --help | --version\n"
    "\n"
    "Without arguments Lorvane opens its full screen in the current directory; given a\n"
    "directory it starts there, given a file it starts in the file's directory on that file.\n"
    "The screen needs a terminal of at least 80 columns and 25 rows; Q or Esc quits.\n"
    "\n"
    "lorvane print formats and prints FILEs (- or none: standard input) without the screen,\n"
    "with the saved settings. Each option below changes a setting for this run only.\n"
    "  -d, --printer QUEUE     print on the CUPS queue QUEUE (default: the saved device)\n"
    "  -o, --output FILE       write what the printer would receive into FILE (-: standard\n"
    "                          output)\n"
    "  -n, --copies N          print N copies of each file (1 to 99)\n"
    "  -P, --page-range PAGES  print these pages of each file: N, N-M and N- (to the end),\n"
    "                          in a list such as 1,3-5,8-\n"
    "  -t, --title TITLE       the job's title on the print queue (default: the file names)\n"
    "  -m, --mode N            print mode 0 to 3 (how blank lines are squeezed)\n"
    "      --header            print the header box on every file\n"
    "      --no-header         print no header box\n"
    "      --numbers           number the lines\n"
    "      --no-numbers        do not number the lines\n"
    "      --left N            left margin, 0 to 999 (0: none)\n"
    "      --right N           right margin, 0 to 32768 (0: none; else at least left + 20)\n"
    "      --length N          printer's lines per page, 0 to 255, not less than the lines\n"
    "                          skipped at a page's end (8 unless changed on the screen)\n"
    "      --wrap RULE         a line too long for the margins: smart (wrapped at a blank and\n"
    "                          joined to the next line; the default), word (wrapped at a\n"
    "                          blank) or none (not wrapped: no right margin)\n"
    "      --tabs RULE         classic (tab stops every 8 columns, but a tab from column 7\n"
    "                          gives 9 blanks; the default) or standard (every 8 columns)\n"
    "      --encoding ENC      read the files as auto, utf-8, cp437 or latin-1 (default: the\n"
    "                          choice made for each file on the screen, else auto)\n"
    "      --pages             show the page count of each print mode instead of printing\n"
    "  -h, --help              show this text and exit\n"
    "  -V, --version           show the version and the libraries built with, and exit\n"
    "\n"
    "Exit status: 0 when everything printed, 1 when something failed, 2 for bad usage.\n";

// An option and whether it takes a value.
struct OptionForm {
  std::string_view long_name;
  char short_name;
  bool takes_value;
};

// The options of `lorvane print`. A short_name of 0 means the option has only a long form; long
// names are matched whole, with no abbreviations.
constexpr OptionForm print_options[] = {
    {"printer", 'd', true},    {"output", 'o', true}, {"copies", 'n', true},
    {"page-range", 'P', true}, {"mode", 'm', true},   {"header", 0, false},
    {"no-header", 0, false},   {"numbers", 0, false}, {"no-numbers", 0, false},
    {"left", 0, true},         {"right", 0, true},    {"length", 0, true},
    {"pages", 0, false},       {"help", 'h', false},  {"version", 'V', false},
    {"encoding", 0, true},     {"title", 't', true},  {"wrap", 0, true},
    {"tabs", 0, true},
};

constexpr OptionForm screen_options[] = {
    {"help", 'h', false},
    {"version", 'V', false},
};

// Accepts only a whole decimal number within [low, high]. "12x", "", a value that overflows int,
// and one outside the range all give nullopt.
std::optional<int> parse_int(std::string_view text, int low, int high) {
  int value = 0;
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || rest != end || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// A page number, up to the ten digits the screen shows.
constexpr std::uint64_t last_page_number = 9'999'999'999;

// Like parse_int, but 64-bit and limited to 1 through last_page_number, so "0" and "10000000000"
// are refused.
std::optional<std::uint64_t> parse_page(std::string_view text) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  auto [rest, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || rest != end || value < 1 ||
      value > last_page_number) {
    return std::nullopt;
  }
  return value;
}

// The text goes through printable before it is quoted, so control bytes or reordering marks in an
// argument cannot disturb the error line.
std::string quoted(std::string_view text) {
  return "'" + printable(text) + "'";
}

// Holds the parse state for one call: the result being built, the option that ends the parse at
// once, and whether -n was given. It keeps a reference to the arguments, so it must not outlive
// them.
class Parser {
 public:
  explicit Parser(const std::vector<std::string>& arguments) : arguments_(arguments) {}

  // A leading "print" is consumed as the mode word. Anywhere else, "print" is an ordinary operand.
  CommandLine run() {
    std::size_t index = 0;
    if (!arguments_.empty() && arguments_[0] == "print") {
      result_.action = Action::print;
      index = 1;
    }
    const bool printing = result_.action == Action::print;
    bool options_ended = false;
    std::vector<std::string> operands;
    // After an error the rest is still read: --help or --version anywhere wins.
    for (; index < arguments_.size(); ++index) {
      const std::string& argument = arguments_[index];
      // An argument is an operand when it comes after "--", is "-" (standard input), is shorter
      // than two characters, or does not start with '-'. For example, "" and "x" are operands.
      if (options_ended || argument == "-" || argument.size() < 2 || argument[0] != '-') {
        operands.push_back(argument);
      } else if (argument == "--") {
        options_ended = true;
      } else {
        // take_option may use the next argument as a value, so the index it returns moves the loop
        // past that value.
        index = take_option(index, printing);
      }
      // Checked after every argument, even after an error. So "print -n 0 --help" yields
      // Action::help: the -n failure set usage_error, and --help overwrites that action.
      if (wanted_) {
        result_.action = *wanted_;
        return result_;
      }
    }
    // finish_print and the path checks run only when no option failed, so only the first error's
    // message is kept.
    if (failed()) return result_;
    if (printing) {
      finish_print(operands);
    } else if (operands.size() > 1) {
      fail("too many arguments: give one directory or file");
    } else if (operands.size() == 1) {
      result_.start_path = operands[0];
    }
    return result_;
  }

 private:
  bool failed() const { return result_.action == Action::usage_error; }

  // Keeps the first message. Later errors change nothing, so the message names the first bad
  // argument.
  void fail(std::string message) {
    if (failed()) return;
    result_.action = Action::usage_error;
    result_.error = std::move(message);
  }

  // Reads the option at `index` (and its value); returns the index of the last argument used.
  std::size_t take_option(std::size_t index, bool printing) {
    const std::string& argument = arguments_[index];
    // The screen's table holds only help and version, so "-d" without "print" is an unknown
    // option.
    const std::span<const OptionForm> table =
        printing ? std::span<const OptionForm>(print_options) : screen_options;
    const OptionForm* form = nullptr;
    std::optional<std::string> value;
    std::string shown;
    if (argument.starts_with("--")) {
      std::string_view name = std::string_view(argument).substr(2);
      // "--copies=3" splits into name "copies" and value "3". "--header=" gives a value that is
      // present but empty, and is refused further down because header takes no value.
      if (const std::size_t equals = name.find('='); equals != std::string_view::npos) {
        value = std::string(name.substr(equals + 1));
        name = name.substr(0, equals);
      }
      shown = "--" + std::string(name);
      for (const OptionForm& candidate : table) {
        if (candidate.long_name == name) form = &candidate;
      }
    } else {
      // For a short option, only the dash and the letter are shown in messages: "-dlp1" appears as
      // '-d'.
      shown = argument.substr(0, 2);
      for (const OptionForm& candidate : table) {
        if (candidate.short_name == argument[1]) form = &candidate;
      }
      // A value may be attached to a short option ("-n3"). Letters joined to one that takes no
      // value ("-hV") make the whole argument an unknown option.
      if (form != nullptr && argument.size() > 2) {
        if (!form->takes_value) {
          fail("unknown option " + quoted(argument));
          return index;
        }
        value = argument.substr(2);
      }
    }
    if (form == nullptr) {
      // For an unknown long option, only the part before '=' is named; for an unknown short one,
      // the whole argument is named.
      fail("unknown option " + quoted(argument.starts_with("--") ? shown : argument));
      return index;
    }
    if (!form->takes_value && value) {
      fail("option " + quoted(shown) + " takes no value");
      return index;
    }
    if (form->takes_value && !value) {
      if (index + 1 >= arguments_.size()) {
        fail("option " + quoted(shown) + " needs a value");
        return index;
      }
      // The next argument is taken as the value whatever it looks like, so "-d --help" uses
      // "--help" as the queue name.
      value = arguments_[++index];
    }
    // Options without a value receive an empty string here.
    apply(*form, shown, value.value_or(""));
    return index;
  }

  void apply(const OptionForm& form, const std::string& shown, const std::string& value) {
    PrintRequest& print = result_.print;
    const std::string_view name = form.long_name;
    // On a bad number this records the error and returns nullopt. The optional settings then
    // become empty, and copies falls back to 1.
    auto number = [&](int low, int high) -> std::optional<int> {
      std::optional<int> parsed = parse_int(value, low, high);
      if (!parsed) {
        fail("option " + quoted(shown) + " takes a number from " + std::to_string(low) + " to " +
             std::to_string(high) + ", not " + quoted(value));
      }
      return parsed;
    };
    if (name == "help") {
      wanted_ = Action::help;
    } else if (name == "version") {
      wanted_ = Action::version;
    } else if (name == "printer") {
      // An empty value ("--printer=" or "-d ''") is an error, because an empty queue means the
      // saved device.
      if (value.empty()) fail("option " + quoted(shown) + " needs a queue name");
      print.queue = value;
    } else if (name == "output") {
      if (value.empty()) fail("option " + quoted(shown) + " needs a file name");
      print.output_file = value;
    } else if (name == "copies") {
      // Noted separately because "-n 1" leaves copies at its default of 1, and finish_print must
      // still see that -n was given.
      copies_given_ = true;
      print.copies = number(1, 99).value_or(1);
    } else if (name == "title") {
      print.title = value;
    } else if (name == "page-range") {
      take_page_range(shown, value);
    } else if (name == "mode") {
      print.print_mode = number(0, 3);
    } else if (name == "header" || name == "no-header") {
      print.header = name == "header";
    } else if (name == "numbers" || name == "no-numbers") {
      print.line_numbers = name == "numbers";
    } else if (name == "left") {
      print.left_margin = number(0, 999);
    } else if (name == "right") {
      print.right_margin = number(0, 32768);
    } else if (name == "length") {
      print.page_length = number(0, 255);
    } else if (name == "pages") {
      print.count_pages = true;
    } else if (name == "wrap") {
      // Matching is exact and case-sensitive: "Smart" is refused.
      constexpr std::pair<std::string_view, WrapRule> rules[] = {
          {"smart", WrapRule::smart}, {"word", WrapRule::word}, {"none", WrapRule::none}};
      for (const auto& [word, rule] : rules) {
        if (value == word) print.wrap = rule;
      }
      if (!print.wrap)
        fail("option " + quoted(shown) + " takes smart, word or none, not " + quoted(value));
    } else if (name == "tabs") {
      if (value == "classic" || value == "standard") {
        print.tabs = value == "classic" ? print::TabRule::classic : print::TabRule::standard;
      } else {
        fail("option " + quoted(shown) + " takes classic or standard, not " + quoted(value));
      }
    } else if (name == "encoding") {
      // Whether "auto" is accepted is left to parse_encoding; any value it refuses is an error
      // here.
      print.encoding = lorvane::print::parse_encoding(value);
      if (!print.encoding) {
        fail("option " + quoted(shown) + " takes auto, utf-8, cp437 or latin-1, not " +
             quoted(value));
      }
    }
  }

  // Pages as lp takes them: "1,3-5,8-" (a page, a range, a range to the end; "-4" from the
  // first page).
  void take_page_range(const std::string& shown, const std::string& value) {
    std::vector<print::PageRange> ranges;
    std::string_view rest(value);
    for (bool more = true; more;) {
      const std::size_t comma = rest.find(',');
      more = comma != std::string_view::npos;
      const std::string_view part = rest.substr(0, comma);
      // Without a comma, `part` is the whole rest and the loop ends after this part.
      if (more) rest.remove_prefix(comma + 1);
      const std::size_t dash = part.find('-');
      const std::string_view from = part.substr(0, dash);
      // A part with no dash is a single page: its last page equals its first.
      const std::string_view to = dash == std::string_view::npos ? from : part.substr(dash + 1);
      const std::optional<std::uint64_t> first = from.empty() ? 1 : parse_page(from);
      const std::optional<std::uint64_t> last =
          to.empty() ? print::PageRange{}.last : parse_page(to);
      if (part.empty() || part == "-" || !first || !last || *last < *first) {
        fail("option " + quoted(shown) + " takes pages as a list of N, N-M and N- (1 to " +
             std::to_string(last_page_number) + "), not " + quoted(value));
        return;
      }
      ranges.push_back({*first, *last});
    }
    result_.print.pages = std::move(ranges);
  }

  // These checks run after every option has been read, so the order of -d, -o, -n, -P and --pages
  // makes no difference. The operands become the file list even when a check fails.
  void finish_print(std::vector<std::string>& operands) {
    PrintRequest& print = result_.print;
    if (!print.queue.empty() && !print.output_file.empty()) {
      fail("give either a printer (-d) or an output file (-o), not both");
    } else if (print.count_pages && (!print.queue.empty() || !print.output_file.empty() ||
                                     copies_given_ || !print.pages.empty())) {
      fail(
          "--pages counts every page of each file and prints nothing: it takes no -d, -o, -n "
          "or -P");
    }
    print.files = std::move(operands);
  }

  const std::vector<std::string>& arguments_;
  CommandLine result_;
  // Once set, run returns at the end of that argument, so no later argument is read.
  std::optional<Action> wanted_;  // --help or --version, which win over everything else
  bool copies_given_ = false;
};

}  // namespace

CommandLine parse_command_line(const std::vector<std::string>& arguments) {
  return Parser(arguments).run();
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point; 0 when
// the bytes there are no such sequence (a stray, overlong or cut one, or a surrogate).
std::size_t utf8_sequence(std::string_view text, char32_t& code) {
  const auto lead = static_cast<unsigned char>(text[0]);
  std::size_t length = 0;
  char32_t least = 0;
  // The lead byte fixes the length, the first payload bits and the smallest code point that length
  // may encode. 0xC0 and 0xC1 are missing because they could only start overlong two-byte forms.
  // For example, C3 A9 gives 0x03 << 6 | 0x29 = 0xE9, length 2.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off at the end of the text is not a sequence; its lead byte is then escaped
  // alone.
  if (text.size() < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte & 0x3F);
  }
  // This refuses overlong forms such as E0 80 80, whose code 0 is below 0x800; code points above
  // the Unicode range such as F4 90 80 80 (0x110000); and surrogates such as ED A0 80 (0xD800).
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

// Characters a terminal acts on instead of showing: the C1 controls, and those that reorder or
// break the text around them (bidirectional marks, embeddings and isolates, line and paragraph
// separators), so a name cannot make the rest of a message read otherwise.
bool acts_on_terminal(char32_t code) {
  return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
         (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

}  // namespace

// Works byte by byte for ASCII and sequence by sequence above it. A bad byte is escaped alone and
// decoding resumes at the next byte, so one stray byte does not swallow the valid text after it.
std::string printable(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string shown;
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    char32_t code = byte;
    const std::size_t length = byte < 0x80 ? 1 : utf8_sequence(text, code);
    // 0x1B becomes "\x1B". A lone 0x85 is not UTF-8 and also becomes "\x85", while the encoded C2
    // 85 reaches the check below as U+0085.
    if (length == 0 || byte < 0x20 || byte == 0x7F) {
      shown += {'\\', 'x', hex[byte >> 4], hex[byte & 0x0F]};
      text.remove_prefix(1);
      continue;
    }
    if (acts_on_terminal(code)) {
      shown += {'\\',
                'u',
                hex[(code >> 12) & 0x0F],
                hex[(code >> 8) & 0x0F],
                hex[(code >> 4) & 0x0F],
                hex[code & 0x0F]};
    } else {
      shown += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return shown;
}

std::string usage_text() {
  return std::string(usage);
}

// The version and the library line each end with a line end.
std::string version_text(const std::string& libraries) {
  return std::string("lorvane ") + LORVANE_VERSION + "\nbuilt with " + libraries + "\n";
}

}  // namespace lorvane::cli
