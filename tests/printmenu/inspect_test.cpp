/*
 * Tests the inspection that measures the start of a text file: whether it holds form feeds or
 * tabs, its smallest indent, shown as the left margin, and its longest line. Results are checked
 * on the inspect_file box, through inspect_bytes directly, and through inspect_named.
 * inspect_named leaves its result in p.print_menu.inspection, from which take_indent copies the
 * indent into a JobState. Setting inspect_quiet keeps the box off the screen for one call.
 */
#include "printmenu/inspect.h"

#include <gtest/gtest.h>

#include "printmenu/print_fixture.h"
#include "shell/program.h"

namespace lorvane::printmenu {
namespace {

// Each expected string is the right-aligned text of one field of the box.
struct BoxCase {
  const char* name;
  std::string text;
  const char* formfeeds;
  const char* left_margin;
  const char* tabs;
  const char* longest_line;
};

class InspectBoxTest : public print::PrintTest, public ::testing::WithParamInterface<BoxCase> {};

// After Enter the box is gone and the file handle is closed again.
TEST_P(InspectBoxTest, ShowsWhatTheStartOfTheFileHolds) {
  const BoxCase& c = GetParam();
  show_files({{"T.TXT", c.text}});
  start([&] { inspect_file(p); });
  EXPECT_EQ(machine.text(7, 29, 5), "T.TXT");
  EXPECT_EQ(machine.text(8, 29, 10), "FORMFEEDS:");
  EXPECT_EQ(machine.text(11, 29, 13), "LONGEST LINE:");
  EXPECT_EQ(machine.text(8, 43, 3), c.formfeeds);
  EXPECT_EQ(machine.text(9, 42, 4), c.left_margin);
  EXPECT_EQ(machine.text(10, 43, 3), c.tabs);
  EXPECT_EQ(machine.text(11, 42, 4), c.longest_line);
  machine.press("Enter");
  finish();
  EXPECT_EQ(machine.text(8, 29, 10), std::string(10, ' '));
  EXPECT_EQ(open_handles(), 0u);
}

// A margin of 1001 and a longest line of 1 show that nothing was measured. This is the result for
// a single line, an empty file, and bytes that lie beyond the first 10240, where the form feed and
// tab also go unseen.
INSTANTIATE_TEST_SUITE_P(
    Files, InspectBoxTest,
    ::testing::Values(
        BoxCase{"lines indented by four and more", "head\nsecond\n    four\n        eight\n    x\n",
                " No", "   4", " No", "  12"},
        BoxCase{"a line that starts with a letter", "head\nsecond\n    four\nletter\n    x\n",
                " No", "  No", " No", "   7"},
        BoxCase{"blank lines change nothing", "head\nsecond\n    four\n\n      \n    x\n", " No",
                "   4", " No", "   7"},
        BoxCase{"a carriage return is not counted", "x\nabc\r\n z\n", " No", "   1", " No", "   2"},
        BoxCase{"only the part after the last tab", "x\n\tab\tcdef\n\f end\n", "Yes", "   2", "Yes",
                "   3"},
        BoxCase{"one line: nothing measured", "hello\n", " No", "1001", " No", "   1"},
        BoxCase{"an empty file: nothing measured either", "", " No", "1001", " No", "   1"},
        BoxCase{"only the first 10240 bytes", std::string(10240, 'a') + "\f\t\n", " No", "1001",
                " No", "   1"}));

TEST(Inspection, TheSecondLineIsNeverMeasured) {
  const std::string text = "a\nb\n   c\n";
  // No encoding argument is given, so the default is used.
  const print::Inspection result = print::inspect_bytes(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
  EXPECT_TRUE(result.measured);
  EXPECT_EQ(result.min_indent, 2);
  EXPECT_TRUE(result.indent_found);  // the second line is never judged
}

// Under UTF-8 the third line counts 2 + 2 columns for the wide characters, 0 for the mark and 1
// for the invalid byte, giving 5. Under Latin-1 each byte is a column, so the third line's nine
// bytes win. The default gives the same 9 here.
TEST(Inspection, LinesAreMeasuredInColumnsOfTheirEncoding) {
  // Three accented letters, two wide characters and a mark of no width, one invalid byte.
  const std::string text = "x\n\xC3\xA9\xC3\xA9\xC3\xA9\n\xE6\x97\xA5\xE6\x9C\xAC\xCC\x81\xFF\nz";
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  EXPECT_EQ(print::inspect_bytes(bytes, print::TextEncoding::utf8).longest_line, 5);
  EXPECT_EQ(print::inspect_bytes(bytes, print::TextEncoding::latin1).longest_line, 9);
  EXPECT_EQ(print::inspect_bytes(bytes).longest_line, 9);
}

class InspectFileTest : public print::PrintTest {};

// A readable file leaves an inspection from which take_indent sets the job's indent. A missing
// file leaves the screen untouched, clears measured, and so clears the job's indent_found.
// inspect_quiet reads false after the call, so it has to be set again before each quiet
// inspection.
TEST_F(InspectFileTest, AFileThatCannotBeOpenedShowsNoBox) {
  show_files({{"A.TXT", "x\n  y\n   z\n"}});
  print::JobState job;
  p.print_menu.inspect_quiet = true;
  inspect_named(p, "A.TXT");
  print::take_indent(job, &p.print_menu.inspection);
  EXPECT_TRUE(job.indent_found);
  EXPECT_EQ(job.min_indent, 3);

  const std::string before = machine.screen_dump();
  p.print_menu.inspect_quiet = true;
  inspect_named(p, "MISSING.TXT");
  EXPECT_EQ(machine.screen_dump(), before);
  print::take_indent(job, &p.print_menu.inspection);
  EXPECT_FALSE(job.indent_found);
  EXPECT_FALSE(p.print_menu.inspection.measured);
  EXPECT_FALSE(p.print_menu.inspect_quiet);
  EXPECT_EQ(open_handles(), 0u);
}

// The inspection measures in the encoding kept for the file, as the job prints it.
TEST_F(InspectFileTest, MeasuresInTheEncodingChosenForTheFile) {
  show_files({{"A.TXT", "x\n\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\nz\n"}});
  // Six two-byte letters measure 6 columns when the encoding is chosen automatically, but 12 under
  // cp437, where each byte is a column. inspect_quiet is set on every pass because each call
  // clears it.
  for (const auto& [chosen, longest] :
       {std::pair{print::TextEncoding::automatic, 6}, std::pair{print::TextEncoding::cp437, 12}}) {
    choose_encoding("A.TXT", chosen);
    p.print_menu.inspect_quiet = true;
    inspect_named(p, "A.TXT");
    EXPECT_EQ(p.print_menu.inspection.longest_line, longest) << print::encoding_name(chosen);
  }
}

}  // namespace
}  // namespace lorvane::printmenu
