#include "print/page_printer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "print/code_string.h"
#include "print/printer_list.h"

using namespace std::literals;

namespace lorvane::print {
namespace {

struct Page {
  int lines = 0;
  std::vector<TextRun> runs;
};

class RecordingSink : public PageSink {
 public:
  void begin_page(int lines, double width) override {
    EXPECT_GE(width, 8 * 72.0);
    EXPECT_FALSE(open) << "a page began inside another";
    open = true;
    pages.push_back({lines, {}});
  }
  void text(const TextRun& run) override {
    ASSERT_TRUE(open) << "text outside a page";
    pages.back().runs.push_back(run);
  }
  void end_page() override {
    EXPECT_TRUE(open);
    open = false;
  }

  // All text of a page in the order it came, runs separated by '|'.
  std::string text_of(std::size_t page) const {
    std::string out;
    for (const TextRun& run : pages.at(page).runs) {
      if (!out.empty()) out += '|';
      for (const char32_t ch : run.text) out += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    return out;
  }
  std::string plain_text_of(std::size_t page) const {
    std::string text = text_of(page);
    std::erase(text, '|');
    return text;
  }
  std::vector<Page> pages;
  bool open = false;
};

std::span<const std::uint8_t> bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

struct Printed {
  RecordingSink sink;
  int pages = 0;
};

Printed print(std::string_view text, PagePrinterSetup setup = {}) {
  Printed result;
  PagePrinter printer(result.sink, std::move(setup));
  printer.feed(bytes(text));
  printer.finish();
  result.pages = static_cast<int>(printer.pages());
  EXPECT_FALSE(result.sink.open);
  EXPECT_EQ(result.pages, static_cast<int>(result.sink.pages.size()));
  return result;
}

PagePrinterSetup with_controls(ControlSet controls) {
  PagePrinterSetup setup;
  setup.controls = controls;
  return setup;
}

std::string code(std::span<const std::uint8_t> field) {
  std::string out;
  for (const std::uint8_t byte : field) {
    if (byte == 0xFF) break;
    out += static_cast<char>(byte);
  }
  return out;
}

double cpi_of(const TextRun& run) {
  return 72 / run.cell_width;
}

TEST(PagePrinterTest, LinesColumnsTabsAndBackspaces) {
  const Printed printed = print("AB\r\nCD\r\n\tE\rF\bG");
  ASSERT_EQ(printed.pages, 1);
  const auto& runs = printed.sink.pages[0].runs;
  ASSERT_EQ(runs.size(), 5u);
  EXPECT_EQ(runs[0].line, 0);
  EXPECT_EQ(runs[1].line, 1);
  EXPECT_DOUBLE_EQ(runs[1].x, 0);
  // A tab goes to the next multiple of eight columns.
  EXPECT_DOUBLE_EQ(runs[2].x, 8 * 7.2);
  EXPECT_EQ(runs[2].line, 2);
  // After CR the F overwrites the start of the line; the backspace puts G over F.
  EXPECT_DOUBLE_EQ(runs[3].x, 0);
  EXPECT_DOUBLE_EQ(runs[4].x, 0);
  EXPECT_EQ(printed.sink.text_of(0), "AB|CD|E|F|G");
  EXPECT_DOUBLE_EQ(runs[0].cell_width, 7.2);
}

TEST(PagePrinterTest, SheetsEndAtFormFeedsAndAtThePageLength) {
  struct Case {
    std::string_view text;
    int page_length;
    std::vector<std::string> pages;
  };
  const std::string wider_than_the_carriage(81, 'a');
  const Case cases[] = {
      {"A\fB", 66, {"A", "B"}},
      // The character a wrap carries onto a new sheet is on that sheet, which the end closes.
      {wider_than_the_carriage, 1, {std::string(80, 'a'), "a"}},
      {"A\r\n\r\f", 66, {"A"}},  // no empty sheet after the last form feed
      {"\f\fA", 66, {"", "", "A"}},
      // Continuous paper: the fourth line starts the second sheet.
      {"1\r\n2\r\n3\r\n4", 3, {"1|2|3", "4"}},
      // A form feed at the top of a sheet reached by line feeds ejects nothing.
      {"1\r\n2\r\n3\r\n\r\f5", 3, {"1|2|3", "5"}},
      {"1\r\n2\r\n3\r\n\r\n\f5", 3, {"1|2|3", "", "5"}},
      {"\x1B"
       "C\x02"
       "1\r\n2\r\n3",
       66,
       {"1|2", "3"}},
      {"\x1B"
       "C\x00\x01"
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7"sv,
       66,
       {"1|2|3|4|5|6", "7"}},
      {"", 66, {}},
      // No blank sheet at the end: after a form feed, after lines that fill the sheet, or
      // after line feeds alone.
      {"A\f", 66, {"A"}},
      {"A\f\r\n\f\f", 66, {"A"}},
      {"1\r\n2\r\n3\r\n", 3, {"1|2|3"}},
      {"1\r\n2\r\n3\r\n\r\n\r\n", 3, {"1|2|3"}},
      // Continuous paper is cut into sheets of the paper's length (here 66 lines).
      {"1\r\n2\r\n3", 0, {"1|2|3"}},
  };
  for (const Case& c : cases) {
    PagePrinterSetup setup;
    setup.page_length = c.page_length;
    const Printed printed = print(c.text, setup);
    std::vector<std::string> pages;
    for (std::size_t i = 0; i < printed.sink.pages.size(); ++i) {
      pages.push_back(printed.sink.text_of(i));
    }
    EXPECT_EQ(pages, c.pages) << c.text;
  }
  const Printed lines = print("1\r\n2\r\n3\r\n4", PagePrinterSetup{3, 66, ControlSet::escp});
  EXPECT_EQ(lines.sink.pages[1].runs[0].line, 0);
  EXPECT_EQ(lines.sink.pages[0].lines, 3);
}

TEST(PagePrinterTest, AFormFeedCodeOfItsOwnEjectsTheSheet) {
  PagePrinterSetup setup;
  setup.form_feed = {'~', '~'};
  // A lone ~ is text; ~~ ejects; a part held at the end of a feed is not lost.
  Printed printed;
  {
    PagePrinter printer(printed.sink, setup);
    printer.feed(bytes("A~B~"));
    printer.feed(bytes("~C~"));
    printer.finish();
  }
  ASSERT_EQ(printed.sink.pages.size(), 2u);
  EXPECT_EQ(printed.sink.text_of(0), "A~B");
  EXPECT_EQ(printed.sink.text_of(1), "C~");
}

// Every printer of the list: its codes print nothing, compressed after the start code is about
// 17 to the inch, pica 10.
TEST(PagePrinterTest, EveryPresetsCodesSetThePitchAndPrintNothing) {
  for (const printer::PrinterEntry& entry : printer::printer_list()) {
    const PagePrinterSetup setup = with_controls(control_set_for(entry.key));
    const Printed compressed =
        print(code(entry.init) + code(entry.compress) + "X" + code(entry.nlq) + "Z", setup);
    const Printed pica = print(code(entry.init) + code(entry.pica) + "Y" + code(entry.init), setup);
    ASSERT_EQ(compressed.pages, 1) << entry.key;
    ASSERT_EQ(pica.pages, 1) << entry.key;
    EXPECT_EQ(compressed.sink.plain_text_of(0), "XZ") << entry.key;
    EXPECT_EQ(pica.sink.text_of(0), "Y") << entry.key;
    const TextRun& x = compressed.sink.pages[0].runs.at(0);
    if (code(entry.compress).empty()) {
      EXPECT_DOUBLE_EQ(cpi_of(x), 10) << entry.key;
    } else {
      EXPECT_NEAR(cpi_of(x), 17, 0.5) << entry.key;
    }
    EXPECT_DOUBLE_EQ(cpi_of(pica.sink.pages[0].runs.at(0)), 10) << entry.key;
  }
}

TEST(PagePrinterTest, StyleSequencesUsersType) {
  struct Case {
    ControlSet controls;
    std::string_view text;  // ends with the character looked at
    TextStyle style;
    double cpi;
  };
  const Case cases[] = {
      {ControlSet::escp, "\x1B-\x01X", {.underline = true}, 10},
      {ControlSet::escp, "\x1B-1\x1B-0X", {}, 10},
      {ControlSet::escp,
       "\x1B"
       "4X",
       {.italic = true},
       10},
      {ControlSet::escp,
       "\x1B"
       "EX",
       {.bold = true},
       10},
      {ControlSet::escp, "\x1BGX", {.bold = true}, 10},
      {ControlSet::escp, "\x1BW\x01X", {.double_width = true}, 10},
      {ControlSet::escp, "\x0EX", {.double_width = true}, 10},
      {ControlSet::escp, "\x0E\r\nX", {}, 10},  // SO lasts one line
      {ControlSet::escp, "\x1BMX", {}, 12},
      {ControlSet::escp, "\x1BM\x0FX", {}, 20},
      {ControlSet::escp, "\x1B!\xC9X", {.bold = true, .italic = true, .underline = true}, 12},
      {ControlSet::escp,
       "\x1B"
       "E\x1B"
       "4\x1B@X",
       {},
       10},
      {ControlSet::okidata,
       "\x1B"
       "CX",
       {.underline = true},
       10},
      {ControlSet::okidata, "\x1CX", {}, 12},
      {ControlSet::okidata, "\x1FX", {.double_width = true}, 10},
      {ControlSet::tandy, "\x1B\x17X", {}, 12},
      {ControlSet::pcl, "\x1B&d0DX", {.underline = true}, 10},
      {ControlSet::pcl, "\x1B&d0D\x1B&d@X", {}, 10},
      {ControlSet::pcl, "\x1B(s1S\x1B(s3BX", {.bold = true, .italic = true}, 10},
      {ControlSet::pcl, "\x1B(s12h1s3BX", {.bold = true, .italic = true}, 12},
      {ControlSet::pcl, "\x1B&k4SX", {}, 12},
      {ControlSet::pcl,
       "\x1B(s3B\x1B"
       "EX",
       {},
       10},
  };
  for (const Case& c : cases) {
    const Printed printed = print(c.text, with_controls(c.controls));
    ASSERT_EQ(printed.pages, 1) << c.text;
    const auto& runs = printed.sink.pages[0].runs;
    ASSERT_EQ(runs.size(), 1u) << c.text;
    EXPECT_EQ(runs[0].text, U"X") << c.text;
    EXPECT_EQ(runs[0].style, c.style) << c.text;
    EXPECT_NEAR(runs[0].cpi, c.cpi, 0.01) << c.text;
    EXPECT_DOUBLE_EQ(runs[0].cell_width, 72 / runs[0].cpi * (c.style.double_width ? 2 : 1))
        << c.text;
  }
}

// Sequences the page printer does nothing with are skipped by their length: their arguments
// and data, printable or not, never show.
TEST(PagePrinterTest, UnknownSequencesAndDataAreSkipped) {
  struct Case {
    ControlSet controls;
    std::string_view text;
  };
  const Case cases[] = {
      {ControlSet::escp,
       "\x1By"
       "A"},  // no arguments
      {ControlSet::escp,
       "\x1Bk\x41"
       "A"},  // one
      {ControlSet::escp,
       "\x1B$AB"
       "A"},  // two
      {ControlSet::escp,
       "\x1BK\x03\x00xyz"
       "A"sv},  // dot graphics
      {ControlSet::escp,
       "\x1B*\x27\x02\x00xyzxyz"
       "A"sv},  // 24-pin graphics, 3 bytes a column
      {ControlSet::escp,
       "\x1B(c\x04\x00wxyz"
       "A"sv},  // extended command
      {ControlSet::escp,
       "\x1B"
       "D\x08\x10\x00"
       "A"sv},  // tab stops to NUL
      {ControlSet::escp,
       "\x1C@\x1A"
       "2"
       "A"},  // NEC reset, Panasonic SUB
      {ControlSet::pcl,
       "\x1B*b3Wxyz"
       "A"},  // raster data
      {ControlSet::pcl,
       "\x1B&l1o2a66P"
       "A"},  // combined page setup
      {ControlSet::pcl,
       "\x1B(10U"
       "A"},  // symbol set
      {ControlSet::pcl,
       "\x1B%-12345X"
       "A"},  // job language exit
      {ControlSet::okidata,
       "\x1B"
       "Z"
       "A"},
      {ControlSet::toshiba,
       "\x1B*1"
       "A"},
      {ControlSet::tandy,
       "\x1B\x10\x01\x02"
       "A"},
  };
  for (const Case& c : cases) {
    const Printed whole = print(c.text, with_controls(c.controls));
    ASSERT_EQ(whole.pages, 1) << c.text;
    EXPECT_EQ(whole.sink.text_of(0), "A") << c.text;
    // The same bytes a few at a time, as the job's writes may cut them.
    Printed split;
    PagePrinter printer(split.sink, with_controls(c.controls));
    for (const char ch : c.text) printer.feed(bytes(std::string_view(&ch, 1)));
    printer.finish();
    ASSERT_EQ(split.sink.pages.size(), 1u) << c.text;
    EXPECT_EQ(split.sink.text_of(0), "A") << c.text;
  }
}

// The language is told by the codes installed, whatever key the list was left on; codes that
// tell nothing leave it to the key.
TEST(PagePrinterTest, TheCodesInstalledTellTheirLanguage) {
  for (const printer::PrinterEntry& entry : printer::printer_list()) {
    const std::span<const std::uint8_t> codes[] = {
        printer::code_bytes(entry.init), printer::code_bytes(entry.pica),
        printer::code_bytes(entry.nlq), printer::code_bytes(entry.compress)};
    const ControlSet expected = control_set_for(entry.key);
    for (const ControlSet hint : {ControlSet::escp, ControlSet::pcl, ControlSet::okidata}) {
      EXPECT_EQ(control_set_of_codes(codes, hint), entry.key == '1' ? hint : expected)
          << entry.key << " with hint " << static_cast<int>(hint);
    }
  }
  // Laser codes typed by hand under "Generic".
  const std::uint8_t typed[] = {0x1B, '&', 'k', '2', 'S'};
  const std::span<const std::uint8_t> laser[] = {typed};
  EXPECT_EQ(control_set_of_codes(laser, ControlSet::escp), ControlSet::pcl);
}

// Terminal control sequences (a coloured log) are one unit in every language: their text prints
// and bold and underline show.
TEST(PagePrinterTest, TerminalSequencesAreOneUnitInEveryLanguage) {
  struct Case {
    std::string_view text;
    std::string_view printed;
    TextStyle last;  // the style of the last character
  };
  const Case cases[] = {
      {"\x1B[01;34mdir\x1B[0m file", "dir file", {}},
      {"\x1B[1mbold", "bold", {.bold = true}},
      {"\x1B[1m\x1B[22mplain", "plain", {}},
      {"\x1B[4;1mU", "U", {.bold = true, .underline = true}},
      {"\x1B[1;4m\x1B[24mB", "B", {.bold = true}},
      {"\x1B[38;5;1mX", "X", {}},  // a colour number is not bold
      {"\x1B[38;2;1;4;4mX", "X", {}},
      {"\x1B[?25l\x1B[2KA", "A", {}},
      {"\x1B]8;;file:///x\x1B\\link\x1B]8;;\x07!", "link!", {}},
      {"\x1B]0;title without end\r\nnext", "next", {}},
      {"\x1B[3\x01"
       "2",
       "32",
       {}},  // broken off by a control: the rest is text
  };
  for (const ControlSet controls : {ControlSet::escp, ControlSet::okidata, ControlSet::tandy,
                                    ControlSet::toshiba, ControlSet::pcl}) {
    for (const Case& c : cases) {
      const Printed printed = print(c.text, with_controls(controls));
      ASSERT_EQ(printed.pages, 1) << c.text;
      EXPECT_EQ(printed.sink.plain_text_of(0), c.printed)
          << c.text << " in " << static_cast<int>(controls);
      EXPECT_EQ(printed.sink.pages[0].runs.back().style, c.last) << c.text;
    }
    // A long coloured listing keeps every name.
    std::string log;
    for (int i = 0; i < 3000; ++i) log += "\x1B[01;32mname" + std::to_string(i) + "\x1B[0m\r\n";
    const Printed listing = print(log, with_controls(controls));
    EXPECT_EQ(listing.pages, 46) << static_cast<int>(controls);
    EXPECT_EQ(listing.sink.plain_text_of(45),
              "name2970name2971name2972name2973name2974name2975"
              "name2976name2977name2978name2979name2980name2981"
              "name2982name2983name2984name2985name2986name2987"
              "name2988name2989name2990name2991name2992name2993"
              "name2994name2995name2996name2997name2998name2999");
  }
  // Toshiba's own ESC ] and ESC [ still set the pitch.
  const Printed toshiba = print("\x1B[A\x1B]B", with_controls(ControlSet::toshiba));
  ASSERT_EQ(toshiba.sink.pages.at(0).runs.size(), 2u);
  EXPECT_NEAR(toshiba.sink.pages[0].runs[0].cpi, 17.14, 0.01);
  EXPECT_DOUBLE_EQ(toshiba.sink.pages[0].runs[1].cpi, 10);
}

// A count past what the command can carry is no count: the bytes print.
TEST(PagePrinterTest, ACountPastItsCommandsLimitIsNotTrusted) {
  struct Case {
    ControlSet controls;
    std::string_view text;
    std::string_view printed;
  };
  const Case cases[] = {
      {ControlSet::escp,
       "\x1BK\x30\x75"
       "abc",
       "0uabc"},
      {ControlSet::escp,
       "\x1B*\x27\x30\x75"
       "abc",
       "'0uabc"},
      {ControlSet::escp,
       "\x1B(c\x30\x75"
       "abc",
       "c0uabc"},
      {ControlSet::escp,
       "\x1B(32m"
       "abc",
       "32mabc"},
      {ControlSet::pcl,
       "\x1B*b99999W"
       "abc",
       "b99999Wabc"},
      {ControlSet::escp,
       "\x1BK\x02\x00xy"
       "abc"sv,
       "abc"},  // a count that fits is kept
  };
  for (const Case& c : cases) {
    const Printed printed = print(c.text, with_controls(c.controls));
    ASSERT_EQ(printed.pages, 1) << c.text;
    EXPECT_EQ(printed.sink.plain_text_of(0), c.printed) << c.text;
  }
}

// A line longer than the carriage goes on on the next line, as the printer's would: nothing
// is drawn past the edge.
TEST(PagePrinterTest, ALineWiderThanTheCarriageWraps) {
  struct Case {
    std::string text;
    double carriage;
    std::vector<std::string> lines;
  };
  const std::string eighty(80, 'a');
  const Case cases[] = {
      {eighty + "bc", 576, {eighty, "bc"}},
      {eighty, 576, {eighty}},
      {eighty + "bc", 13.2 * 72, {eighty + "bc"}},
      {"\x0E" + std::string(40, 'w') + "xy\r\nz", 576, {std::string(40, 'w'), "xy", "z"}},
      {"\x1B!\x04" + std::string(140, 'c'), 576, {std::string(137, 'c'), "ccc"}},
      {"\t\t\t\t\t\t\t\t\t\tx", 576, {"", "x"}},
  };
  for (const Case& c : cases) {
    PagePrinterSetup setup;
    setup.carriage_width = c.carriage;
    const Printed printed = print(c.text, setup);
    ASSERT_EQ(printed.pages, 1) << c.text;
    std::vector<std::string> lines;
    for (const TextRun& run : printed.sink.pages[0].runs) {
      EXPECT_LE(run.x + run.cell_width * run.text.size(), c.carriage + 1e-6) << c.text;
      lines.resize(std::max<std::size_t>(lines.size(), run.line + 1));
      for (const char32_t ch : run.text) lines[run.line] += static_cast<char>(ch);
    }
    EXPECT_EQ(lines, c.lines) << c.text;
    // Double width lasts over the wrap, to the line's end.
    if (c.text.starts_with("\x0E")) {
      EXPECT_TRUE(printed.sink.pages[0].runs.at(1).style.double_width);
      EXPECT_FALSE(printed.sink.pages[0].runs.at(2).style.double_width);
    }
  }
}

TEST(PagePrinterTest, CharactersInEitherEncoding) {
  // Code page 437: a box corner and line, e acute.
  const Printed cp437 = print("\xC9\xCD\x82");
  ASSERT_EQ(cp437.pages, 1);
  EXPECT_EQ(cp437.sink.pages[0].runs[0].text, U"\u2554\u2550\u00E9");

  PagePrinterSetup utf8;
  utf8.encoding = TextEncoding::utf8;
  Printed printed;
  {
    PagePrinter printer(printed.sink, utf8);
    // A character cut between two writes, a wide one, a combining mark, a stray byte, and a
    // sequence cut by a control.
    printer.feed(bytes("\xE2\x95"));
    printer.feed(
        bytes("\x94\xE6\x97\xA5"
              "e\xCC\x81"
              "\xFF"
              "\xC3\r"
              "x"));
    printer.finish();
  }
  ASSERT_EQ(printed.sink.pages.size(), 1u);
  const auto& runs = printed.sink.pages[0].runs;
  ASSERT_EQ(runs.size(), 6u);
  EXPECT_EQ(runs[0].text, U"\u2554");
  EXPECT_EQ(runs[1].text, U"\u65E5");
  EXPECT_DOUBLE_EQ(runs[1].cell_width, 14.4);
  EXPECT_DOUBLE_EQ(runs[1].x, 7.2);
  EXPECT_EQ(runs[2].text, U"e");
  EXPECT_DOUBLE_EQ(runs[2].x, 21.6);
  EXPECT_EQ(runs[3].text, U"\u0301");  // over the e
  EXPECT_DOUBLE_EQ(runs[3].x, 21.6);
  EXPECT_EQ(runs[4].text, U"\uFFFD\uFFFD");
  EXPECT_EQ(runs[5].text, U"x");
  EXPECT_DOUBLE_EQ(runs[5].x, 0);

  // Joiners, variation selectors and the byte order mark draw nothing and take no cell.
  const Printed format = print(
      "\xEF\xBB\xBF"
      "a\xE2\x80\x8B"
      "b\xE2\x80\x8D"
      "c\xEF\xB8\x8F"
      "d",
      utf8);
  ASSERT_EQ(format.pages, 1);
  EXPECT_EQ(format.sink.pages[0].runs.at(0).text, U"abcd");

  // A mark at the start of a line has nothing to go over: it takes a cell of its own.
  const Printed mark = print(
      "a\r\n\xCC\x81"
      "b",
      utf8);
  ASSERT_EQ(mark.pages, 1);
  const auto& marked = mark.sink.pages[0].runs;
  ASSERT_EQ(marked.size(), 2u);
  EXPECT_EQ(marked[1].text, U"\u0301b");
  EXPECT_DOUBLE_EQ(marked[1].cell_width, 7.2);
}

TEST(PagePrinterTest, RunsStayBoundedOnALineWithoutEnd) {
  const std::string line(5000, 'a');
  const Printed printed = print(line);
  std::size_t total = 0;
  for (const TextRun& run : printed.sink.pages[0].runs) {
    EXPECT_LE(run.text.size(), 512u);
    total += run.text.size();
  }
  EXPECT_EQ(total, line.size());
}

}  // namespace
}  // namespace lorvane::print
