#include "printmenu/page_preview.h"
#include "printmenu/print_screens.h"

#include <gtest/gtest.h>

#include "printmenu/print_fixture.h"
#include "shell/program.h"

namespace lorvane::print {
namespace {

std::string lines(int count, std::string_view line = "text") {
  std::string text;
  for (int i = 0; i < count; ++i) text += std::string(line) + "\n";
  return text;
}

std::string accented(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\xC3\xA9";
  return text;
}

struct PreviewCase {
  const char* name;
  std::string text;
  std::uint8_t header_off;
  const char* counts[4];  // modes 0 to 3
};

class PreviewTest : public PrintTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(PreviewTest, CountsThePagesOfEachMode) {
  const PreviewCase& c = GetParam();
  show_files({{"T.TXT", c.text}});
  p.settings.header_off = c.header_off;
  p.settings.print_mode = 2;
  start([&] { printmenu::preview_pages(p); });
  EXPECT_EQ(machine.text(16, 1, 5), "T.TXT");
  EXPECT_EQ(machine.text(16, 13, 17), " In print mode   ");
  for (int mode = 0; mode < 4; ++mode) {
    EXPECT_EQ(machine.ch(18 + mode, 24), '0' + mode);
    EXPECT_EQ(machine.text(18 + mode, 45, 15), std::string(c.counts[mode]) + " page(s). ")
        << "mode " << mode;
  }
  machine.press("Enter");
  finish();
  EXPECT_EQ(p.settings.print_mode, 2);
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(open_handles(), 0u);
  // Counting leaves nothing behind that keeps the next print from writing.
  machine.press("Enter");
  printmenu::run_print(p);
  EXPECT_NE(printed(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, PreviewTest,
    ::testing::Values(
        PreviewCase{"a hundred lines", lines(100), 1, {"    2", "    2", "    2", "    2"}},
        PreviewCase{
            "a form feed at the end", lines(100) + "\f", 1, {"    2", "    2", "    2", "    2"}},
        PreviewCase{
            "blank lines squeezed", lines(40, "text\n\n"), 1, {"    2", "    3", "    2", "    1"}},
        PreviewCase{"one page", lines(10), 1, {"    1", "    1", "    1", "    1"}},
        PreviewCase{"without the header", lines(55), 1, {"    1", "    1", "    1", "    1"}},
        PreviewCase{"the header adds a page", lines(55), 0, {"    1", "    2", "    2", "    2"}},
        PreviewCase{"an empty file", "", 1, {"    1", "    1", "    1", "    1"}},
        // Fifty accented letters a line: a hundred bytes, fifty columns.
        PreviewCase{"UTF-8 counts its characters, not its bytes",
                    lines(60, accented(50)),
                    1,
                    {"    1", "    2", "    2", "    2"}},
        PreviewCase{"as plain letters do",
                    lines(60, std::string(50, 'e')),
                    1,
                    {"    1", "    2", "    2", "    2"}}));

// Past five digits a count widens into the blanks before it; in mode 0 each form feed of the
// text ends a page (a sheet with a character on it: blank sheets at the end are not printed).
TEST_F(PrintTest, CountsPast99999WidenToTheLeft) {
  std::string sheets;
  for (int i = 0; i < 123456; ++i) sheets += "x\f";
  show_files({{"T.TXT", sheets}});
  start([&] { printmenu::preview_pages(p); });
  EXPECT_EQ(machine.text(18, 30, 30), "\xBA             123456 page(s). ");
  // Mode 1 drops the form feeds: the x's run on in lines of 80.
  EXPECT_EQ(machine.text(19, 30, 30), "\xBA                 27 page(s). ");
  machine.press("Enter");
  finish();
}

TEST_F(PrintTest, EscStopsThePreview) {
  show_files({{"T.TXT", lines(200)}});
  machine.type_ahead(platform::key::escape);
  printmenu::preview_pages(p);  // no wait for a key after Esc
  EXPECT_EQ(machine.text(16, 13, 5), std::string(5, ' '));
  machine.press("Enter");
  printmenu::run_print(p);
  EXPECT_NE(printed(), "");
}

// The counts follow the encoding kept for the file: UTF-8 read as code page 437 or Latin-1 is two
// columns an accented letter, not one.
TEST_F(PrintTest, CountsInTheEncodingChosenForTheFile) {
  show_files({{"A.TXT", lines(60, accented(50))}, {"B.TXT", lines(60, accented(50))}});
  choose_encoding("A.TXT", TextEncoding::cp437);
  choose_encoding("B.TXT", TextEncoding::latin1);
  start([&] {
    for (const int row : {6, 5}) {
      put_cursor(row, 1);
      printmenu::preview_pages(p);
    }
  });
  const auto counts = [&] {
    std::string shown;
    for (int mode = 0; mode < 4; ++mode) shown += machine.text(18 + mode, 45, 5) + "|";
    machine.press("Enter");
    machine.settle();
    return shown;
  };
  const std::string latin1 = counts();
  EXPECT_EQ(counts(), latin1);
  finish();
  EXPECT_NE(latin1, "    1|    2|    2|    2|") << "the counts of the file read as UTF-8";
}

}  // namespace
}  // namespace lorvane::print
