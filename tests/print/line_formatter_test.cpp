/*
 * Tests the line formatter through FormatFixture: each case sets print settings, feeds text as
 * blocks to format_block and compares the exact bytes reaching the capture port. run_case formats
 * every case three times, split as given, whole and one byte per block, so each expectation also
 * asserts that output does not depend on block edges. The groups cover blank-line squeezing,
 * pagination and form feeds, tabs and wrapping, smart joining, filtering, box characters,
 * encodings and column widths, and line numbers and page ranges. Further groups cover
 * leading-blank removal, buffer spills, sheet pauses, Esc and write-error prompts, preview
 * counting and flush_output.
 */
#include "print/line_formatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "print/format_fixture.h"

namespace lorvane::print {
namespace {

using Tweak = std::function<void(FormatFixture&)>;

// One formatter case: setup, when set, changes settings or state of a fresh fixture before
// formatting, and expected holds every byte the port must receive, CR LF and form feeds included.
struct Case {
  const char* what;
  Tweak setup;
  std::initializer_list<std::string_view> blocks;
  std::string expected;
};

// A new fixture for each call, so the three splittings run_case tries never share page counts,
// line numbers or port text.
std::string format_case(const Case& c, const std::vector<std::string_view>& blocks) {
  FormatFixture f;
  if (c.setup) c.setup(f);
  return f.format(blocks);
}

// Each case as its blocks say, and also whole and one byte at a time: what is printed must not
// depend on where blocks end.
void run_case(const Case& c) {
  // The one-byte views in bytes point into text, which lives until this function returns, so they
  // stay valid for all three format calls.
  const std::vector<std::string_view> blocks(c.blocks);
  std::string text;
  for (std::string_view block : blocks) text += block;
  std::vector<std::string_view> bytes;
  for (std::size_t at = 0; at < text.size(); ++at)
    bytes.push_back(std::string_view(text).substr(at, 1));
  EXPECT_EQ(format_case(c, blocks), c.expected) << c.what;
  EXPECT_EQ(format_case(c, {text}), c.expected) << c.what << ", whole";
  // With a block edge between every pair of bytes, edges fall inside CR LF pairs, multibyte
  // characters, words and blank runs, so any state carried between blocks is exercised.
  EXPECT_EQ(format_case(c, bytes), c.expected) << c.what << ", byte by byte";
}

void run_cases(std::initializer_list<Case> cases) {
  for (const Case& c : cases) run_case(c);
}

// Tweak makers return setups by value; tests compose them by calling one inside another lambda
// before changing more fields.
Tweak mode(int print_mode) {
  return [=](FormatFixture& f) { f.settings.print_mode = static_cast<std::uint8_t>(print_mode); };
}

// smart_mode is always written, 1 or 0, so each wrap case states whether wrapped text joins the
// next line.
Tweak right(int margin, bool smart = false) {
  return [=](FormatFixture& f) {
    f.settings.right_margin = static_cast<std::uint16_t>(margin);
    f.settings.smart_mode = smart ? 1 : 0;
  };
}

// printed sets lines_per_page_printed; 0 there, which the fixture uses, turns pagination off, as
// the no-pagination cases below show.
Tweak pages(int print_mode, int page_length, int printed) {
  return [=](FormatFixture& f) {
    f.settings.print_mode = static_cast<std::uint8_t>(print_mode);
    f.settings.page_length = static_cast<std::uint16_t>(page_length);
    f.settings.lines_per_page_printed = static_cast<std::uint16_t>(printed);
  };
}

// Line n holds its own number, so where a page break falls reads directly off the output.
std::string numbered_lines(int count) {
  std::string text;
  for (int line = 1; line <= count; ++line) text += std::to_string(line) + "\n";
  return text;
}

// A run of four blank lines shows the modes: 0 and 1 keep all, 2 keeps one, 3 keeps none. A line
// of only blanks counts as text even though its blanks are trimmed on output.
TEST(LineFormatter, PrintModesSqueezeBlankLines) {
  run_cases({
      {"mode 0 keeps all", mode(0), {"a\n\n\n\nb\n"}, "a\r\n\r\n\r\n\r\nb\r\n"},
      {"mode 1 keeps all", mode(1), {"a\n\n\n\nb\n"}, "a\r\n\r\n\r\n\r\nb\r\n"},
      {"mode 2 keeps one blank line", mode(2), {"a\n\n\n\nb\n"}, "a\r\n\r\nb\r\n"},
      {"mode 3 keeps none", mode(3), {"a\n\n\n\nb\n"}, "a\r\nb\r\n"},
      {"CR LF line ends", mode(2), {"a\r\n\r\n\r\nb\r\n"}, "a\r\n\r\nb\r\n"},
      {"a line of spaces is not empty in mode 3", mode(3), {"a\n  \n\n\nb\n"}, "a\r\n\r\nb\r\n"},
      {"a line of spaces is not empty in mode 2",
       mode(2),
       {"a\n  \n\n\nb\n"},
       "a\r\n\r\n\r\nb\r\n"},
      {"trailing blanks go without a margin", mode(0), {"a  \t \n"}, "a\r\n"},
      {"trailing blanks stay with a margin",
       [](FormatFixture& f) { f.settings.left_margin = 2; },
       {"a  \n"},
       "\r\n  a  \r\n"},
      {"a blank run over a block boundary", mode(2), {"a\n\n", "\n\nb\n"}, "a\r\n\r\nb\r\n"},
  });
}

TEST(LineFormatter, PagesEndByModeAndFormFeeds) {
  run_cases({
      {"mode 1: the first page is one line short",
       pages(1, 3, 3),
       {"1\n2\n3\n4\n5\n6\n"},
       "1\r\n2\f\r\n3\r\n4\r\n5\f\r\n6\r\n"},
      {"mode 0: the paper moves on by itself",
       pages(0, 4, 3),
       {"1\n2\n3\n4\n5\n6\n"},
       "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n"},
      {"mode 0: a form feed of the text sends the code",
       pages(0, 66, 58),
       {"a\fb\n"},
       "a\f\r\nb\r\n"},
      {"mode 2 drops form feeds of the text", pages(2, 66, 58), {"a\fb\n"}, "ab\r\n"},
      {"no pagination: a form feed is a line end", pages(0, 66, 0), {"a\fb\n"}, "a\r\nb\r\n"},
      {"no pagination in mode 1 either", pages(1, 3, 0), {"1\n2\n3\n4\n"}, "1\r\n2\r\n3\r\n4\r\n"},
      {"the page count runs on over blocks",
       pages(3, 3, 3),
       {"1\n", "2\n3\n", "4\n"},
       "1\r\n2\f\r\n3\r\n4\r\n"},
      {"another form-feed code",
       [](FormatFixture& f) {
         // The 0xFF in the last slot ends the code: only the three bytes before it go out in place
         // of the form feed.
         pages(1, 2, 2)(f);
         f.settings.code_formfeed = {0x1B, 0x0C, 0x41, 0xFF};
       },
       {"1\n2\n"},
       "1\x1B\x0C\x41\r\n2\r\n"},
  });
}

TEST(LineFormatter, PageCountsOfAHundredLines) {
  struct PageCase {
    int mode;
    std::size_t form_feeds;
    int pages;
  };
  // For 100 lines with 58 printed a page, mode 0 sends no form feed and mode 1 one, yet both end
  // on page 2. The page is shown right-aligned in five columns at row 2, column 30.
  for (const PageCase& c : {PageCase{0, 0, 2}, PageCase{1, 1, 2}}) {
    FormatFixture f;
    pages(c.mode, 66, 58)(f);
    const std::string out = f.format(numbered_lines(100));
    EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), c.form_feeds) << c.mode;
    EXPECT_EQ(f.state.page_number, c.pages) << c.mode;
    EXPECT_EQ(f.machine.text(2, 30, 5), "    2") << c.mode;
  }
  // Mode 1 ends its first page after line 57.
  FormatFixture f;
  pages(1, 66, 58)(f);
  const std::string out = f.format(numbered_lines(100));
  EXPECT_EQ(out.substr(out.find('\f') - 3, 7), "\n57\f\r\n5");
}

// A tab from column 7 gives nine blanks to column 16, not one to column 8. With a left margin of 5
// the stop falls at 13, eight past the margin.
TEST(LineFormatter, TabsStopEveryEightColumnsFromTheMargin) {
  run_cases({
      {"from column 0", {}, {"\tX"}, "        X"},
      {"from column 3", {}, {"abc\tX"}, "abc     X"},
      {"from column 6", {}, {"123456\tX"}, "123456  X"},
      {"from column 7: nine spaces", {}, {"1234567\tX"}, "1234567         X"},
      {"from column 8", {}, {"12345678\tX"}, "12345678        X"},
      {"relative to the left margin",
       [](FormatFixture& f) { f.settings.left_margin = 5; },
       {"\tX"},
       "\r\n             X"},
      {"a tab position over a block boundary", {}, {"abc", "\tX"}, "abc     X"},
  });
}

// With a right margin of 20 a line breaks after the last cut point that fits; below 20 columns it
// breaks exactly at the margin. A tab that does not fit is expanded again on the next line, so 17
// columns and a tab give 8 blanks there.
TEST(LineFormatter, WrapsAtTheLastCutPoint) {
  const std::string a10(10, 'a');
  const std::string b13(13, 'b');
  run_cases({
      {"at the last space",
       right(20),
       {"aaaa bbbb cccc dddd eeee\n"},
       "aaaa bbbb cccc dddd\r\neeee\r\n"},
      {"no cut point: at the margin",
       right(20),
       {"abcdefghijklmnopqrstuvwxyz\n"},
       "abcdefghijklmnopqrst\r\nuvwxyz\r\n"},
      {"an overflowing space is dropped",
       right(20),
       {"aaaaaaaaaaaaaaaaaaaa bbb\n"},
       "aaaaaaaaaaaaaaaaaaaa\r\nbbb\r\n"},
      {"the later of two cut points",
       right(20),
       {"aaaa,bbb.ccccccccccccccccc\n"},
       "aaaa,bbb.\r\nccccccccccccccccc\r\n"},
      {"the first character is never a cut point",
       right(20),
       {",bbbbbbbbbbbbbbbbbbbbbbb\n"},
       ",bbbbbbbbbbbbbbbbbbb\r\nbbbb\r\n"},
      {"below 20 exactly at the margin",
       right(15),
       {"aaaa bbbb cccc dddd\n"},
       "aaaa bbbb cccc \r\ndddd\r\n"},
      {"a tab that overflows is expanded anew on the next line",
       right(20),
       {"abcdefghijklmnopq\tb\n"},
       "abcdefghijklmnopq\r\n        b\r\n"},
      {"a tab that overflows moves on with the word before it",
       right(20),
       {"aaaa bbbbbbbbbbbbb\tb\n"},
       "aaaa\r\nbbbbbbbbbbbbb   b\r\n"},
      {"a cut at a tab drops its last blank only",
       right(20),
       {"aaaa\tbbbbbbbbbbbbbbbb\n"},
       "aaaa   \r\nbbbbbbbbbbbbbbbb\r\n"},
      {"a box character cuts as the byte it was, not as the one printed",
       [](FormatFixture& f) {
         // Box mode prints 0xC5 as '+', but the break after the second one is judged on the input
         // byte, not on the '+' printed.
         right(20)(f);
         f.settings.box_mode = 1;
       },
       {"aaaaaaaaaa\xC5\xC5", "bbbbbbbbbbbbb\n"},
       "aaaaaaaaaa++\r\nbbbbbbbbbbbbb\r\n"},
      {"a long line over several lines",
       right(20),
       {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii\n"},
       "aaaa bbbb cccc dddd\r\neeee ffff gggg hhhh\r\niiii\r\n"},
      {"a tab wider than a narrow line fills it", right(5), {"\tX\n"}, "     \r\nX\r\n"},
      {"left margin above the right one: no wrap",
       [](FormatFixture& f) {
         // A left margin past the right one turns wrapping off: the ten letters stay on one line
         // after 30 blanks.
         f.settings.left_margin = 30;
         f.settings.right_margin = 25;
       },
       {"abcdefghij\n"},
       "\r\n" + std::string(30, ' ') + "abcdefghij\r\n"},
      {"equal margins: one character a line",
       [](FormatFixture& f) {
         // Equal margins leave one column a line, so each character gets its own line after the
         // margin.
         f.settings.left_margin = 30;
         f.settings.right_margin = 30;
       },
       {"ab\n"},
       "\r\n" + std::string(30, ' ') + "a\r\n" + std::string(30, ' ') + "b\r\n"},
  });
  // Characters that are cut points (after them) and some that are not.
  for (const char cut : std::string(",.-_{~\x80\xFE")) {
    FormatFixture f;
    right(20)(f);
    EXPECT_EQ(f.format(a10 + cut + b13 + "\n"), a10 + cut + "\r\n" + b13 + "\r\n")
        << static_cast<int>(static_cast<std::uint8_t>(cut));
  }
  // Without a cut point the 24 columns break at the margin, after the character and nine b's.
  for (const char other : std::string("!;z)")) {
    FormatFixture f;
    right(20)(f);
    EXPECT_EQ(f.format(a10 + other + b13 + "\n"), a10 + other + "bbbbbbbbb\r\nbbbb\r\n") << other;
  }
}

// 32,750 lines of "x\n" are 65,500 bytes, so the blank after 30 a's is byte 65,530. The first 64
// KiB read therefore ends five b's into the 70-b word, which must still move to its own line
// whole.
TEST(LineFormatter, WhatIsPrintedDoesNotDependOnBlockEdges) {
  // The print job reads 64 KiB at a time, which the formatter takes as blocks of 2560 bytes.
  std::string lines;
  for (int line = 0; line < 32750; ++line) lines += "x\n";
  const std::string file = lines + std::string(30, 'a') + " " + std::string(70, 'b') + "\n";
  const std::string_view first_read = std::string_view(file).substr(0, 65536);
  const std::string_view second_read = std::string_view(file).substr(65536);
  std::string printed_lines;
  for (int line = 0; line < 32750; ++line) printed_lines += "x\r\n";
  run_cases({
      {"a word moves whole past the end of a read",
       {},
       {first_read, second_read},
       printed_lines + std::string(30, 'a') + "\r\n" + std::string(70, 'b') + " "},
      {"a word is not cut where a block ends",
       right(20),
       {"aaaa bbbb cccc co", "nverting\n"},
       "aaaa bbbb cccc\r\nconverting\r\n"},
      {"the look-back reaches into earlier blocks",
       right(20),
       {"aaaa bbbb cccc ddd", "dd", "eeee\n"},
       "aaaa bbbb cccc\r\ndddddeeee\r\n"},
      {"trailing blanks before a block edge go", {}, {"a  ", " \t", "  \n"}, "a\r\n"},
      {"no right margin: trailing blanks held over blocks",
       right(0),
       {"a" + std::string(3000, ' '), std::string(3000, ' ') + "b" + std::string(6000, ' ') + "\n"},
       "a" + std::string(6000, ' ') + "b\r\n"},
      {"no right margin: the trim reaches back as far as the widest line",
       right(0),
       {"a" + std::string(65535 + 100, ' '), "\n"},
       "a" + std::string(100, ' ') + "\r\n"},
      {"trimmed leading blanks over a block edge after a wrap",
       [](FormatFixture& f) {
         // The wrap keeps one blank after dddd in column 20; the other four, three of them in the
         // next block, are leading blanks of the new line and trimmed.
         right(20)(f);
         f.settings.trim_leading_spaces = 1;
       },
       {"aaaa bbbb cccc dddd  ", "   eeee\n"},
       "aaaa bbbb cccc dddd \r\neeee\r\n"},
  });
}

// In smart mode the part wrapped past the margin joins the next text line with a blank, while a
// line that never wrapped keeps its end. With linefeed_strip a single line end becomes a blank,
// and the last line ends in a blank, not CR LF.
TEST(LineFormatter, SmartModeAndLinefeedStripJoinLines) {
  run_cases({
      {"smart: a wrapped line joins the next",
       right(20, true),
       {"aaaa bbbb cccc dddd eeee\nffff\ngggg\n"},
       "aaaa bbbb cccc dddd\r\neeee ffff\r\ngggg\r\n"},
      {"smart off",
       right(20, false),
       {"aaaa bbbb cccc dddd eeee\nffff\ngggg\n"},
       "aaaa bbbb cccc dddd\r\neeee\r\nffff\r\ngggg\r\n"},
      {"smart: a short line is not joined", right(20, true), {"ab\ncd\n"}, "ab\r\ncd\r\n"},
      {"strip: single line ends join, mode 0",
       [](FormatFixture& f) { f.settings.linefeed_strip = 1; },
       {"one\ntwo\n\nthree\n"},
       "one two\r\n\r\nthree "},
      {"strip: mode 3 keeps the paragraph end only",
       [](FormatFixture& f) {
         // Mode 3 drops the blank line between paragraphs, leaving one CR LF.
         f.settings.linefeed_strip = 1;
         f.settings.print_mode = 3;
       },
       {"one\ntwo\n\nthree\n"},
       "one two\r\nthree "},
      {"strip: joined text wraps like any other",
       [](FormatFixture& f) {
         // Joined text wraps at 20 like one long line, so the first output line ends after dddd.
         f.settings.linefeed_strip = 1;
         f.settings.right_margin = 20;
       },
       {"aaaa bbbb\ncccc dddd\neeee ffff\n"},
       "aaaa bbbb cccc dddd\r\neeee ffff "},
  });
}

// Filtering drops BEL and ESC but keeps tab and form feed; with pagination off the form feed
// prints as a line end.
TEST(LineFormatter, FilterDropsControlCharactersOnly) {
  const Tweak filter = [](FormatFixture& f) { f.settings.filter_on = 1; };
  run_cases({
      {"filter on",
       filter,
       {"a\x07"
        "b\x1B"
        "c\td\fe\n"},
       "abc     d\r\ne\r\n"},
      {"filter off",
       {},
       {"a\x07"
        "b\x1B"
        "c\n"},
       "a\x07"
       "b\x1B"
       "c\r\n"},
  });
}

// Box mode maps box bytes through the user's characters to '+', '-' and '|', and the byte 0x82 to
// '#'. With box mode off every byte goes out unchanged.
TEST(LineFormatter, BoxModeTranslatesThroughTheUserCharacters) {
  const Tweak box = [](FormatFixture& f) { f.settings.box_mode = 1; };
  run_cases({
      {"a double box and an accented letter",
       box,
       {"\xC9\xCD\xCD\xBB\n\xBA\x82 \xBA\n\xC8\xCD\xCD\xBC\n"},
       "+--+\r\n|# |\r\n+--+\r\n"},
      {"0x7F becomes slot 11, 0x7E stays", box, {"\x7E\x7F\n"}, "~#\r\n"},
      {"box mode off prints the bytes", {}, {"\xC9\xCD\x82\n"}, "\xC9\xCD\x82\r\n"},
  });
}

// Text in an encoding, printed raw (code page 437 bytes) and as characters (UTF-8).
struct TextCase {
  const char* what;
  TextEncoding encoding;
  Tweak setup;
  std::string text;
  std::string raw;
  std::string characters;
};

// Each text case runs as two Cases, raw and characters, so with run_case's three splittings every
// expectation is checked six times. The setup captures c and kind by reference, which holds
// because run_case finishes with it before the loop moves on.
void run_text_cases(std::initializer_list<TextCase> cases) {
  for (const TextCase& c : cases) {
    for (const OutputKind kind : {OutputKind::raw, OutputKind::characters}) {
      const Tweak setup = [&](FormatFixture& f) {
        f.job.encoding = c.encoding;
        f.job.output_kind = kind;
        if (c.setup) c.setup(f);
      };
      const bool raw = kind == OutputKind::raw;
      const std::string what = std::string(c.what) + (raw ? ", raw" : ", characters");
      run_case({what.c_str(), setup, {c.text}, raw ? c.raw : c.characters});
    }
  }
}

constexpr TextEncoding utf8 = TextEncoding::utf8;

// Each mark is a zero-width combining character, two bytes in UTF-8.
std::string marks(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\u0301";
  return text;
}

// Raw output gives code page 437 bytes, '?' for characters it lacks, and '?' plus a blank for a
// wide character. Characters output passes UTF-8 through and puts U+FFFD for each invalid or cut
// byte and for control characters past ASCII. Code page 437 input drops 0xFF in both kinds.
TEST(LineFormatter, CharactersPrintInTheOutputsEncoding) {
  const Tweak box = [](FormatFixture& f) { f.settings.box_mode = 1; };
  run_text_cases({
      {"French",
       utf8,
       {},
       "Ça coûte 5 € à Noël.\n",
       "\x80"
       "a co\x96te 5 ? \x85 No\x89l.\r\n",
       "Ça coûte 5 € à Noël.\r\n"},
      {"German",
       utf8,
       {},
       "Grüße, Äpfel\n",
       "Gr\x81\xE1"
       "e, \x8Epfel\r\n",
       "Grüße, Äpfel\r\n"},
      {"box drawing",
       utf8,
       {},
       "┌─┬┐\n│ ╚═╝\n",
       "\xDA\xC4\xC2\xBF\r\n\xB3 \xC8\xCD\xBC\r\n",
       "┌─┬┐\r\n│ ╚═╝\r\n"},
      {"box drawing through the user's characters", utf8, box, "┌─┐│é€\x7F\n", "+-+|#?#\r\n",
       "+-+|#?#\r\n"},
      {"Greek and Cyrillic", utf8, {}, "αΓω Привет\n", "\xE0\xE2? ??????\r\n", "αΓω Привет\r\n"},
      {"wide characters: a '?' and a blank each",
       utf8,
       {},
       "日本 😀!\n日\n",
       "? ?  ? !\r\n? \r\n",
       "日本 😀!\r\n日\r\n"},
      {"a combining mark takes no column", utf8, {}, "e\u0301!\n", "e!\r\n", "e\u0301!\r\n"},
      {"no-break space and a control character beyond ASCII",
       utf8,
       {},
       "a\u00A0b\u0085c\n",
       "a b?c\r\n",
       "a\u00A0b\uFFFDc\r\n"},
      {"invalid bytes",
       utf8,
       {},
       "a\xFF b\xC3( \xE6\x97\n\xED\xA0\x80\n",
       "a? b?( ??\r\n???\r\n",
       "a\uFFFD b\uFFFD( \uFFFD\uFFFD\r\n\uFFFD\uFFFD\uFFFD\r\n"},
      {"a character cut by the end of the file",
       utf8,
       {},
       "ab\xF0\x9F\x98",
       "ab???",
       "ab\uFFFD\uFFFD\uFFFD"},
      {"Latin-1",
       TextEncoding::latin1,
       {},
       "caf\xE9 \x80\x81 \xFF\n",
       "caf\x82 ?? \x98\r\n",
       "café €\uFFFD ÿ\r\n"},
      {"code page 437",
       TextEncoding::cp437,
       {},
       "\xC9\xCD\xBB \x82\xFF\x01\x7F\n",
       "\xC9\xCD\xBB \x82\x01\x7F\r\n",
       "╔═╗ é\x01⌂\r\n"},
      {"code page 437 through the user's characters", TextEncoding::cp437, box,
       "\xC9\xCD\xBB\x82\n", "+-+#\r\n", "+-+#\r\n"},
  });
}

// The user's horizontal line is a blank: it is one wherever blanks count, in every encoding.
TEST(LineFormatter, BoxCharactersPrintedAsBlanksAreBlanks) {
  // Slot 6 of the user's box characters is set to a blank. The cases show its character dropped
  // wherever trailing or overflowing blanks are, in code page 437 and UTF-8 input, while the
  // vertical line still prints as '|'.
  const auto blank_lines = [](Tweak more) {
    return [=](FormatFixture& f) {
      f.settings.box_mode = 1;
      f.settings.user_box_chars[6] = ' ';
      more(f);
    };
  };
  const Tweak joined = [](FormatFixture& f) { f.settings.linefeed_strip = 1; };
  // A right margin of 0 checks that the trailing-blank trim without a margin treats it as a blank
  // too.
  const Tweak joined_no_margin = [](FormatFixture& f) {
    f.settings.linefeed_strip = 1;
    f.settings.right_margin = 0;
  };
  run_text_cases({
      {"one overflowing the margin is dropped as a blank is", TextEncoding::cp437,
       blank_lines(right(20)), "abcdefghijklmnopqrst\xCDuv\n", "abcdefghijklmnopqrst\r\nuv\r\n",
       "abcdefghijklmnopqrst\r\nuv\r\n"},
      {"and in UTF-8", utf8, blank_lines(right(20)), "abcdefghijklmnopqrst═uv\n",
       "abcdefghijklmnopqrst\r\nuv\r\n", "abcdefghijklmnopqrst\r\nuv\r\n"},
      {"trailing ones go at a line end", TextEncoding::cp437, blank_lines(joined), "ab\xCD\xCD\ncd",
       "ab cd", "ab cd"},
      {"and in UTF-8", utf8, blank_lines(joined), "ab══\ncd", "ab cd", "ab cd"},
      {"and with no right margin", utf8, blank_lines(joined_no_margin), "ab══\ncd", "ab cd",
       "ab cd"},
      {"a vertical line is no blank", utf8, blank_lines(joined), "ab║\ncd", "ab| cd", "ab| cd"},
  });
}

// Letters, digits and marks of any script hold a word together in text read as UTF-8 or
// Latin-1; other characters from 0x7B up are cut points as in code page 437 text.
TEST(LineFormatter, WrapsKeepWordsOfEveryScriptWhole) {
  // 15 a's and a blank fill 16 columns, so no six-letter word fits in 20 and it moves whole. In
  // code page 437 text the letter byte 0x98 is itself a cut point, so the word splits after it.
  const std::string a15(15, 'a');
  const std::string a10(10, 'a');
  run_text_cases({
      {"an accented letter", utf8, right(20), a15 + " Sýkora\n", a15 + "\r\nS?kora\r\n",
       a15 + "\r\nSýkora\r\n"},
      {"and in Latin-1", TextEncoding::latin1, right(20), a15 + " S\xFDkora\n",
       a15 + "\r\nS?kora\r\n", a15 + "\r\nSýkora\r\n"},
      {"a letter with its mark apart", utf8, right(20), a10 + " Geisendörfer\n",
       a10 + "\r\nGeisendorfer\r\n", a10 + "\r\nGeisendörfer\r\n"},
      {"Cyrillic", utf8, right(20), a15 + " Привет\n", a15 + "\r\n??????\r\n",
       a15 + "\r\nПривет\r\n"},
      {"digits of another script", utf8, right(20), a15 + " x१२३४५\n", a15 + "\r\nx?????\r\n",
       a15 + "\r\nx१२३४५\r\n"},
      {"a symbol is a cut point", utf8, right(20), a10 + "©" + std::string(13, 'b') + "\n",
       a10 + "?\r\n" + std::string(13, 'b') + "\r\n",
       a10 + "©\r\n" + std::string(13, 'b') + "\r\n"},
      {"code page 437 letters stay cut points", TextEncoding::cp437, right(20),
       a15 + " S\x98kora\n", a15 + " S\x98\r\nkora\r\n", a15 + " Sÿ\r\nkora\r\n"},
  });
}

TEST(LineFormatter, ColumnsCountCharactersByWidth) {
  const std::string e30 = [] {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "é";
    return text;
  }();
  // substr counts bytes: each é is two UTF-8 bytes, so 40 bytes hold twenty letters and 20 bytes
  // ten.
  const std::string e20 = e30.substr(0, 40);
  const std::string e10 = e30.substr(0, 20);
  const std::string a19(19, 'a');
  std::string kakka10;  // ka, virama, ka: two columns
  for (int i = 0; i < 10; ++i) kakka10 += "\u0D15\u0D4D\u0D15";
  run_text_cases({
      {"thirty accented letters wrap after twenty", utf8, right(20), e30 + "\n",
       std::string(20, '\x82') + "\r\n" + std::string(10, '\x82') + "\r\n",
       e20 + "\r\n" + e10 + "\r\n"},
      {"a word wraps at a blank by columns", utf8, right(20), "Voilà une très belle journée\n",
       "Voil\x85 une tr\x8As belle\r\njourn\x82"
       "e\r\n",
       "Voilà une très belle\r\njournée\r\n"},
      {"a wide character that does not fit moves on whole", utf8, right(20), a19 + "日本\n",
       a19 + "\r\n? ? \r\n", a19 + "\r\n日本\r\n"},
      {"and with a narrow margin", utf8, right(5), "ab日本語\n", "ab? \r\n? ? \r\n",
       "ab日\r\n本語\r\n"},
      {"a word moves on after a blank", utf8, right(20), "aaaa xxxxxxxxxxxxxxx日\n",
       "aaaa\r\nxxxxxxxxxxxxxxx? \r\n", "aaaa\r\nxxxxxxxxxxxxxxx日\r\n"},
      {"tab stops after a wide character", utf8, {}, "日\tX\n", "?       X\r\n", "日      X\r\n"},
      {"trailing blanks go after accented letters", utf8, {}, "é  \t\n", "\x82\r\n", "é\r\n"},
      {"numbers and margin with wide characters", utf8,
       [](FormatFixture& f) {
         // A margin of 2 and a six-column number leave 12 columns under a right margin of 20: six
         // wide characters on the first line and the last two on the second.
         f.settings.left_margin = 2;
         f.settings.line_numbers = 1;
         f.settings.right_margin = 20;
         f.settings.smart_mode = 0;
       },
       "日本語日本語日本\n", "\r\n      1 ? ? ? ? ? ? \r\n      2 ? ? \r\n",
       "\r\n      1 日本語日本語\r\n      2 日本\r\n"},
      {"no right margin: long lines stay whole", utf8, right(0), e30 + " \n",
       std::string(30, '\x82') + "\r\n", e30 + "\r\n"},
      {"Indic marks take no column and print nothing raw", utf8, right(20), kakka10 + " x\n",
       std::string(20, '?') + "\r\nx\r\n", kakka10 + "\r\nx\r\n"},
      {"thirty marks of no width are kept after a character, no more", utf8, right(20),
       "e" + marks(40) + "x" + marks(2) + "\n", "ex\r\n",
       "e" + marks(30) + "x" + marks(2) + "\r\n"},
  });
}

// Numbers take five right-aligned columns and a blank after the margin, and once 99999 is passed
// the field prints blank. Continuation lines get their own numbers. Below 20 columns after the six
// for the number (here 14), a line breaks exactly at the margin.
TEST(LineFormatter, LineNumbersNumberEveryLine) {
  const Tweak numbers = [](FormatFixture& f) {
    f.settings.line_numbers = 1;
    f.settings.smart_mode = 0;
  };
  run_cases({
      {"from the start of the file", numbers, {"a\nb\n"}, "\r\n    1 a\r\n    2 b\r\n"},
      {"an empty line is numbered, a line that never began is not",
       numbers,
       {"a\n\nb\n"},
       "\r\n    1 a\r\n    2 \r\n    3 b\r\n"},
      {"after the margin",
       [&](FormatFixture& f) {
         numbers(f);
         f.settings.left_margin = 3;
       },
       {"a\n"},
       "\r\n       1 a\r\n"},
      {"continuation lines too",
       [&](FormatFixture& f) {
         numbers(f);
         f.settings.right_margin = 26;
       },
       {"aaaa bbbb cccc dddd eeee\n"},
       "\r\n    1 aaaa bbbb cccc dddd\r\n    2 eeee\r\n"},
      {"a width below 20 cuts at the margin",
       [&](FormatFixture& f) {
         numbers(f);
         f.settings.right_margin = 20;
       },
       {"abcdefghijklmnopqrstuvwxyz\n"},
       "\r\n    1 abcdefghijklmn\r\n    2 opqrstuvwxyz\r\n"},
      {"counting on over the digits",
       [&](FormatFixture& f) {
         numbers(f);
         // Setting line_number before the first line makes the count start there.
         f.state.line_number = 9;
       },
       {"a\n"},
       "\r\n    9 a\r\n"},
      {"past 99999 the count starts again",
       [&](FormatFixture& f) {
         numbers(f);
         f.state.line_number = 99998;
       },
       {"a\nb\nc\n"},
       "\r\n99998 a\r\n99999 b\r\n      c\r\n"},
      {"no right margin stays unlimited",
       [&](FormatFixture& f) {
         numbers(f);
         // With no right margin the 100-column line stays whole; without a line feed the output
         // has no closing CR LF.
         f.settings.right_margin = 0;
       },
       {std::string(100, 'x')},
       "\r\n    1 " + std::string(100, 'x')},
  });
}

Tweak range(int start, int last) {
  return [=](FormatFixture& f) {
    pages(1, 3, 3)(f);
    f.state.range_active = true;
    f.state.start_page = static_cast<std::uint64_t>(start);
    f.state.last_page = static_cast<std::uint64_t>(last);
    f.state.skipping = start > 1;
  };
}

TEST(LineFormatter, PageRangesPrintTheirPagesOnly) {
  // Pages of a 6-page file: 1-2, 3-5, 6-8, 9-11, 12-14, 15-17.
  const std::string six_pages = numbered_lines(17);
  run_cases({
      {"pages 3 to 4", range(3, 4), {six_pages}, "\r\n6\r\n7\r\n8\f\r\n9\r\n10\r\n11\f"},
      {"pages 3 to 4 over small blocks",
       range(3, 4),
       {"1\n2\n3\n4\n", "5\n6\n7\n8\n9\n1", "0\n11\n12\n13\n"},
       "\r\n6\r\n7\r\n8\f\r\n9\r\n10\r\n11\f"},
      {"page 1 only", range(1, 1), {six_pages}, "1\r\n2\f"},
      {"the last page", range(6, 6), {six_pages}, "\r\n15\r\n16\r\n17\f"},
      {"a range with a header counts it on its first page",
       [](FormatFixture& f) {
         range(2, 2)(f);
         f.settings.header_off = 0;
       },
       {six_pages},
       "\r\n3\f"},
  });
}

// The form-feed code that ends a range's last page is the printer's, never text: it goes out as
// it stands, however the input was split.
TEST(LineFormatter, TheCodeEndingARangeIsSentAsItStands) {
  // The whole code is filled with 0xFF first, so after the copy the given bytes are followed by
  // the 0xFF that ends the code.
  const auto ended_by = [](std::vector<std::uint8_t> code, Tweak more = {}) -> Tweak {
    return [=](FormatFixture& f) {
      range(1, 1)(f);
      std::fill(f.settings.code_formfeed.begin(), f.settings.code_formfeed.end(), 0xFF);
      std::copy(code.begin(), code.end(), f.settings.code_formfeed.begin());
      if (more) more(f);
    };
  };
  const Tweak box = [](FormatFixture& f) { f.settings.box_mode = 1; };
  // As the formatter's fuzz target found it: margins 7 apart, mode 3 pages of 20 lines, a range
  // of the first page, Latin-1 text.
  const Tweak found = [](FormatFixture& f) {
    // Margins 13 and 20 leave seven columns a line, as each expected line shows after its 13
    // blanks.
    f.settings.left_margin = 13;
    f.settings.right_margin = 20;
    pages(3, 0, 20)(f);
    f.state.page_lines = 6;  // after a header box
  };
  // Every expected line opens with CR LF and 13 margin blanks. The range's page ends with the
  // nine-byte code, eight zero bytes and 0x83, untranslated in both output kinds.
  const auto lines = [](std::initializer_list<std::string_view> texts) {
    std::string out;
    for (std::string_view text : texts) out += "\r\n" + std::string(13, ' ') + std::string(text);
    return out + std::string(8, '\0') + "\x83";
  };
  run_text_cases({
      {"a code byte above 0x7F", TextEncoding::latin1, ended_by({0x1B, 0x83}), "1\n2\n3\n",
       "1\r\n2\x1B\x83", "1\r\n2\x1B\x83"},
      {"a code byte the box characters would change", TextEncoding::cp437,
       ended_by({0x1B, 0xC4}, box), "1\n2\n3\n", "1\r\n2\x1B\xC4", "1\r\n2\x1B\xC4"},
      {"the fuzz target's input", TextEncoding::latin1,
       ended_by({0, 0, 0, 0, 0, 0, 0, 0, 0x83}, found),
       "aaaaaaaaaaaaaaa\xFA"
       "aaaaa\x9F"
       "aaaaaaaa aaaaa.aa\xCC"
       "aaaa\xF2"
       "aaa aaa\x9F"
       "aaa,aaaaaaaa bbbbbbb ccccccc ddddddd",
       lines({"aaaaaaa", "aaaaaaa",
              "a\xA3"
              "aaaaa",
              "?aaaaaa", "aa", "aaaaa.", "aa?aaaa",
              "\x95"
              "aaa",
              "aaa?aaa", ",aaaaaa", "aa", "bbbbbbb", "ccccccc"}),
       lines({"aaaaaaa", "aaaaaaa", "a\u00FAaaaaa", "\u0178aaaaaa", "aa", "aaaaa.", "aa\u00CCaaaa",
              "\u00F2aaa", "aaa\u0178aaa", ",aaaaaa", "aa", "bbbbbbb", "ccccccc"})},
  });
}

// Pages past 65,535 from a modest text: in mode 0 each form feed of the text ends a page.
TEST(LineFormatter, PagesAndRangesRunPast65535) {
  // Each page is its number and a form feed. In mode 0 each form feed opens a page, so 70,000 of
  // them end on page 70,001.
  std::string text;
  for (int page = 1; page <= 70000; ++page) text += std::to_string(page) + "\f";
  FormatFixture count;
  pages(0, 66, 58)(count);
  count.state.preview = true;
  count.format(text);
  EXPECT_EQ(count.state.page_number, 70001u);
  EXPECT_EQ(count.machine.text(2, 30, 6), "70001 ");

  FormatFixture range;
  pages(0, 66, 58)(range);
  range.state.range_active = true;
  // Page n holds the number n, so the range from 65,537 to 65,538 prints just those two numbers,
  // each page ending in a form feed.
  range.state.start_page = 65537;
  range.state.last_page = 65538;
  range.state.skipping = true;
  EXPECT_EQ(range.format(text), "\r\n65537\f\r\n65538\f");

  // The status window widens past five digits and narrows again.
  FormatFixture wide;
  pages(0, 66, 58)(wide);
  wide.state.preview = true;
  // new_page_field only paints the status window, and formatting still counts from page 1. Two
  // form feeds bring it to 3, drawn in the five-column field with two trailing blanks.
  wide.screen.new_page_field(123456);
  EXPECT_EQ(wide.machine.text(2, 30, 7), "123456 ");
  wide.format("\f\f");
  EXPECT_EQ(wide.machine.text(2, 30, 7), "    3  ");
}

TEST(LineFormatter, LineNumbersOfARangeContinueTheWholeFile) {
  // The whole file prints "\r\n    1 a\f" on its first page: the numbers of page 2 follow it.
  run_cases({{"page 2 only",
              [](FormatFixture& f) {
                range(2, 2)(f);
                f.settings.line_numbers = 1;
              },
              {"a\nb\nc\nd\ne\nf\n"},
              "\r\n    2 b\r\n    3 c\r\n    4 d\f"}});
}

// The job's min_indent of 4 comes off each line starting with blanks, so 8 blanks keep 4. Four
// tabs make the whole indent, so each tab counts as one blank here.
TEST(LineFormatter, LeadingBlanksAreDropped) {
  const Tweak delete_margin = [](FormatFixture& f) {
    f.settings.delete_left_margin = 1;
    f.job.indent_found = true;
    f.job.min_indent = 4;
  };
  const Tweak trim = [](FormatFixture& f) { f.settings.trim_leading_spaces = 1; };
  run_cases({
      {"the common indent of 4 and 8 blanks",
       delete_margin,
       {"x\n    a\n        b\n    c\n"},
       "x\r\na\r\n    b\r\nc\r\n"},
      {"tabs count as blanks", delete_margin, {"x\n\t\t\t\tb\n"}, "x\r\nb\r\n"},
      {"no indent found: nothing goes",
       [&](FormatFixture& f) {
         delete_margin(f);
         f.job.indent_found = false;
       },
       {"x\n    a\n"},
       "x\r\n    a\r\n"},
      {"an indent as wide as the line: nothing goes",
       [&](FormatFixture& f) {
         delete_margin(f);
         // A min_indent of 80 removes nothing from the four-blank line.
         f.job.min_indent = 80;
       },
       {"x\n    a\n"},
       "x\r\n    a\r\n"},
      {"no right margin still deletes",
       [&](FormatFixture& f) {
         delete_margin(f);
         f.settings.right_margin = 0;
       },
       {"x\n    a\n"},
       "x\r\na\r\n"},
      {"trim drops every leading blank", trim, {"x\n   \t a\n b\n"}, "x\r\na\r\nb\r\n"},
      {"a skipped 0xFF byte is not a blank", trim, {"a\n\xff  x\n"}, "a\r\n  x\r\n"},
      {"an indent over a block boundary", trim, {"x\n  ", "  a\n"}, "x\r\na\r\n"},
      {"blank lines keep their place", trim, {"x\n    \n  a\n"}, "x\r\n\r\na\r\n"},
      {"a joined line loses its indent",
       [&](FormatFixture& f) {
         // The joined line's four leading blanks are trimmed, leaving one blank between the words
         // and a blank for the last line end.
         trim(f);
         f.settings.linefeed_strip = 1;
       },
       {"one\n    two\n"},
       "one two "},
  });
}

// The first file leaves 15 columns used on an unfinished line. The second file starts again at
// column 0, so its ten b's fit under the margin of 20 instead of wrapping after five.
TEST(LineFormatter, ANewFileStartsAtTheHeadOfALine) {
  FormatFixture f;
  right(20)(f);
  f.format(std::string(15, 'a'));  // a last line without its line feed
  f.port.text.clear();
  EXPECT_EQ(f.format(std::string(10, 'b') + "\n"), std::string(10, 'b') + "\r\n");
}

TEST(LineFormatter, OutputSpillsWithoutLossOrGrowth) {
  // A huge left margin makes a block expand far beyond the buffer.
  FormatFixture f;
  // Each 3-byte input line becomes 5000 blanks plus "ab\r\n". The buffer must write out several
  // times, stay at its capacity, end empty, and keep the output within format_output_bound.
  f.settings.left_margin = 5000;
  f.settings.right_margin = 0;
  std::string input;
  while (input.size() + 3 <= block_size) input += "ab\n";
  const std::string out = f.format(input);
  const std::string margin(5000, ' ');
  std::string expected = "\r\n";
  for (std::size_t line = 0; line < input.size() / 3; ++line) expected += margin + "ab\r\n";
  EXPECT_EQ(out, expected);
  EXPECT_GT(f.port.writes, 1);
  EXPECT_EQ(f.out.allocated(), OutputBuffer::capacity);
  EXPECT_TRUE(f.out.empty());
  EXPECT_LE(out.size(), format_output_bound(f.settings, input.size()));
}

TEST(LineFormatter, LongBlocksAreFormattedInPieces) {
  FormatFixture f;
  f.settings.right_margin = 0;
  // Three full block_size pieces plus 7 bytes with no margin print unchanged in four writes.
  const std::string text(3 * block_size + 7, 'x');
  EXPECT_EQ(f.format(text), text);
  EXPECT_EQ(f.port.writes, 4);
}

TEST(LineFormatter, SingleSheetsPauseAfterEachFormFeed) {
  struct SheetCase {
    const char* what;
    Tweak setup;
    int pauses;
  };
  // 17 lines make six pages and six pauses; the range of pages 3 and 4 pauses once.
  const SheetCase cases[] = {
      {"every page", [](FormatFixture& f) { pages(1, 3, 3)(f); }, 6},
      {"a two-page range: none after its last page", [](FormatFixture& f) { range(3, 4)(f); }, 1},
  };
  for (const SheetCase& c : cases) {
    FormatFixture f;
    c.setup(f);
    f.settings.single_sheet = 1;
    int pauses = 0;
    f.screen.sheet = [&](std::uint64_t) {
      ++pauses;
      return true;
    };
    const std::string out = f.format(numbered_lines(17));
    EXPECT_EQ(pauses, c.pauses) << c.what;
    EXPECT_EQ(f.port.writes, static_cast<int>(out.size())) << c.what;  // byte by byte
    EXPECT_FALSE(f.job.first_sheet) << c.what;
  }
}

// Answering false at the first sheet pause stops output right after page 1's form feed, with the
// abort state set and 0x0C as the last character.
TEST(LineFormatter, EscAtASheetPauseEndsTheBlock) {
  FormatFixture f;
  pages(1, 3, 3)(f);
  f.settings.single_sheet = 1;
  f.screen.sheet = [](std::uint64_t) { return false; };
  EXPECT_EQ(f.format("1\n2\n3\n4\n5\n"), "1\r\n2\f");
  EXPECT_EQ(f.state.abort_state, abort_code::at_sheet_pause);
  EXPECT_EQ(f.state.last_char, 0x0C);
}

// The typed-ahead Esc opens the prompt, which ignores 'x' and acts on the next key. Esc aborts all
// after "a" was written, T ends this file with one warning beep, and C goes on through the line.
TEST(LineFormatter, EscAsksWhetherToAbort) {
  struct AbortCase {
    const char* what;
    const char* answer;
    std::uint8_t abort_state;
    std::string written;
    std::size_t warning_beeps;
  };
  const AbortCase cases[] = {
      {"Esc aborts all", "Esc", abort_code::all, "a", 0},
      {"T aborts this file", "t", abort_code::this_file, "a", 1},
      {"C goes on", "C", abort_code::go_on, "ab\r\n", 0},
  };
  for (const AbortCase& c : cases) {
    FormatFixture f;
    f.machine.type_ahead(platform::key::escape);
    f.machine.press("x");  // ignored by the prompt
    f.machine.press(c.answer);
    EXPECT_EQ(f.format("ab\n"), c.written) << c.what;
    EXPECT_EQ(f.state.abort_state, c.abort_state) << c.what;
    EXPECT_EQ(
        std::count(f.machine.beeps().begin(), f.machine.beeps().end(), platform::BeepKind::warning),
        c.warning_beeps)
        << c.what;
    EXPECT_EQ(f.machine.text(12, 10, 5), "     ") << c.what;  // the prompt is gone
  }
}

// A block of nothing but dropped bytes once never looked at the keyboard.
TEST(LineFormatter, EscIsSeenInABlockOfFilteredControlBytes) {
  FormatFixture f;
  f.settings.filter_on = 1;
  f.machine.type_ahead(platform::key::escape);
  f.machine.press("Esc");
  // 8192 filtered bytes give no output, yet the typed-ahead Esc is still read and aborts all.
  EXPECT_EQ(f.format(std::string(8192, '\x01')), "");
  EXPECT_EQ(f.state.abort_state, abort_code::all);
}

TEST(LineFormatter, PromptsShowWhileTheyWait) {
  struct PromptCase {
    const char* what;
    std::function<void(FormatFixture&)> cause;
    int row;
    int col;
    const char* text;
  };
  const PromptCase cases[] = {
      {"Esc", [](FormatFixture& f) { f.machine.type_ahead(platform::key::escape); }, 12, 10,
       "[Esc] Abort ALL     [T]his file  or     [C]ontinue"},
      {"a failed write", [](FormatFixture& f) { f.port.fail_writes = {0}; }, 6, 22,
       "Print Error!  [C]ontinue    [Esc] "},
  };
  for (const PromptCase& c : cases) {
    FormatFixture f;
    c.cause(f);
    // machine.start runs the formatting so the screen can be read while the prompt waits; pressing
    // 'c' then lets it finish.
    f.machine.start([&] { f.format("ab\n"); });
    const std::string text(c.text);
    EXPECT_EQ(f.machine.text(c.row, c.col, static_cast<int>(text.size())), text) << c.what;
    EXPECT_EQ(f.machine.ch(c.row - 1, c.col), 0xCD) << c.what;  // framed
    f.machine.press("c");
    f.machine.settle();
    EXPECT_TRUE(f.machine.program_finished()) << c.what;
    EXPECT_EQ(f.port.text, "ab\r\n") << c.what;
  }
}

// Preview formats without writing: seven lines in 3-line pages reach page 3, shown at the row and
// column set on the screen.
TEST(LineFormatter, PreviewCountsPagesWithoutWritingOrAsking) {
  FormatFixture f;
  pages(1, 3, 3)(f);
  f.state.preview = true;
  f.screen.page_row = 18;
  f.screen.page_col = 45;
  EXPECT_EQ(f.format(numbered_lines(7)), "");
  EXPECT_EQ(f.state.page_number, 3);
  EXPECT_EQ(f.machine.text(18, 45, 5), "    3");

  FormatFixture esc;
  esc.state.preview = true;
  // In preview Esc ends this file at once with no prompt, so the machine's clock does not move.
  esc.machine.type_ahead(platform::key::escape);
  esc.format("abc\n");
  EXPECT_EQ(esc.state.abort_state, abort_code::this_file);
  EXPECT_EQ(esc.machine.elapsed().count(), 0);  // no prompt and its pause
}

TEST(LineFormatter, OtherKeysDoNotStopPrinting) {
  FormatFixture f;
  // A typed 'a' is read and dropped: printing goes on and no key stays waiting.
  f.machine.type_ahead(0x1E61);  // 'a'
  EXPECT_EQ(f.format("ab\n"), "ab\r\n");
  EXPECT_EQ(f.state.abort_state, abort_code::go_on);
  EXPECT_FALSE(f.machine.key_waiting());
}

TEST(LineFormatter, WriteErrorsAskToContinue) {
  FormatFixture retry;
  // Two failed writes, each answered with C, leave the output whole and no error recorded.
  retry.port.fail_writes = {0, 1};
  retry.machine.press("c");
  retry.machine.press("C");
  EXPECT_EQ(retry.format("ab\n"), "ab\r\n");
  EXPECT_FALSE(retry.job.write_failed);
  EXPECT_EQ(retry.job.output_error, 0);
  EXPECT_EQ(retry.state.abort_state, abort_code::go_on);

  FormatFixture give_up;
  // Esc at the error prompt ends this file with write_failed set and output_error 7, and nothing
  // reaches the port.
  give_up.port.fail_writes = {0};
  give_up.machine.press("Esc");
  EXPECT_EQ(give_up.format("ab\n"), "");
  EXPECT_TRUE(give_up.job.write_failed);
  EXPECT_EQ(give_up.job.output_error, 7);
  EXPECT_EQ(give_up.state.abort_state, abort_code::this_file);

  // Single sheets: no prompt, the other bytes still go out.
  FormatFixture sheets;
  sheets.settings.single_sheet = 1;
  // With single sheets each byte is its own write, so the failed second write loses only the 'b',
  // with no prompt.
  sheets.port.fail_writes = {1};
  EXPECT_EQ(sheets.format("abc"), "ac");
  EXPECT_TRUE(sheets.job.write_failed);
  EXPECT_EQ(sheets.job.output_error, 7);
}

TEST(LineFormatter, FlushWritesAndReportsShortWrites) {
  FormatFixture f;
  f.out.emit_byte('x');
  flush_output(f.out, f.job, f.state);
  EXPECT_EQ(f.port.text, "x");
  EXPECT_EQ(f.job.output_error, 0);

  // A failed second write sets output_error to 1 and still empties the buffer. In preview a flush
  // discards the bytes without writing them.
  f.port.fail_writes = {1};
  f.out.emit_byte('y');
  flush_output(f.out, f.job, f.state);
  EXPECT_EQ(f.job.output_error, 1);
  EXPECT_TRUE(f.out.empty());

  f.state.preview = true;
  f.out.emit_byte('z');
  flush_output(f.out, f.job, f.state);
  EXPECT_EQ(f.port.text, "x");
  EXPECT_TRUE(f.out.empty());
}

}  // namespace
}  // namespace lorvane::print
