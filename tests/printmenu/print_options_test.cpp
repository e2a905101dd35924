/*
 * Tests the print options: the page and margin dialogs that clamp what is typed, and the options
 * screen with its two linked toggles, its reset mark and the compress margins. Every dialog case
 * starts from the default settings (page length 66, skip 8, margins 0 and 80), optionally changed
 * by a before function, with keys queued ahead of the call. lines_per_page_printed is checked with
 * the other four fields, since it follows from page length and skip.
 */
#include "printmenu/print_options.h"

#include <gtest/gtest.h>

#include "printmenu/print_fixture.h"
#include "shell/program.h"

namespace lorvane::printmenu {
namespace {

class PrintOptionsTest : public print::PrintTest {
 protected:
  void SetUp() override { show_files({{"A.TXT", "A\n"}}); }
};

struct DialogCase {
  const char* name;
  void (*dialog)(Context&);
  void (*before)(SettingsRecord&);
  const char* keys;
  // These are the expected left and right margins, page length, skip lines and
  // lines_per_page_printed after the dialog.
  std::uint16_t left, right, page_length, skip_lines, lines_printed;
};

class OptionDialogTest : public PrintOptionsTest,
                         public ::testing::WithParamInterface<DialogCase> {};

TEST_P(OptionDialogTest, ClampsWhatIsEntered) {
  const DialogCase& c = GetParam();
  c.before(p.settings);
  machine.type(c.keys);
  c.dialog(p);
  EXPECT_EQ(p.settings.left_margin, c.left);
  EXPECT_EQ(p.settings.right_margin, c.right);
  EXPECT_EQ(p.settings.page_length, c.page_length);
  EXPECT_EQ(p.settings.skip_lines, c.skip_lines);
  EXPECT_EQ(p.settings.lines_per_page_printed, c.lines_printed);
}

void defaults(SettingsRecord&) {}
void left_five(SettingsRecord& s) {
  s.left_margin = 5;
}

// "page length 300" is clamped to 255, and skip 8 leaves 255 - 8 = 247 printed lines. An empty
// skip is asked again, and 9 gives 66 - 9 = 57. With left 5, a right of 10 is raised to 5 + 20 =
// 25, and 0 stays as no margin. A left of 100 forces the right to 120 even after Esc. 40000 is cut
// to 32768.
INSTANTIATE_TEST_SUITE_P(
    Entries, OptionDialogTest,
    ::testing::Values(
        DialogCase{"skip beyond the page length", page_dialog, defaults,
                   "\x1B"
                   "70\r",
                   0, 80, 70, 70, 0},
        DialogCase{"page length 300", page_dialog, defaults, "300\r8\r", 0, 80, 255, 8, 247},
        DialogCase{"an empty skip asks again", page_dialog, defaults, "\r\r9\r", 0, 80, 66, 9, 57},
        DialogCase{"right margin within 20 of the left", margins_dialog, left_five, "\r10\r", 5, 25,
                   66, 8, 58},
        DialogCase{"right margin 0 is none", margins_dialog, left_five, "\r0\r", 5, 0, 66, 8, 58},
        DialogCase{"left margin past the right even after Esc", margins_dialog, defaults,
                   "100\r\x1B", 100, 120, 66, 8, 58},
        DialogCase{"a refused entry asks again", margins_dialog, defaults, "1a\r7\r\x1B", 7, 80, 66,
                   8, 58},
        DialogCase{"right margin above 32768", margins_dialog, defaults, "\r40000\r", 0, 32768, 66,
                   8, 58}));

TEST_F(PrintOptionsTest, ARefusedMarginWarns) {
  // "1a" is refused with a warning beep, and the 7 typed next is taken.
  machine.type("1a\r7\r\x1B");
  margins_dialog(p);
  EXPECT_TRUE(warned());
}

TEST_F(PrintOptionsTest, TheScreenItsTogglesAndTheReset) {
  p.settings.delete_left_margin = 1;
  p.settings.left_margin = 12;
  p.settings.compress_left_margin = 3;
  p.settings.right_margin = 200;
  start([&] { print_options(p); });
  // The compress right margin shows 132 while the normal margins show 12 and 200.
  EXPECT_EQ(machine.text(10, 17, 29), "[C]ompress Marg.L:  3 R:  132");
  EXPECT_EQ(machine.text(12, 17, 29), "[M]argins       L: 12 R:  200");
  EXPECT_EQ(machine.text(14, 17, 30), "[P]age     length: 66 Skip:  8");
  EXPECT_EQ(machine.text(8, 25, 14), " [R]eset  (\xFE) ");
  EXPECT_EQ(machine.text(22, 41, 5), " ON  ");

  // t turns on the row 20 toggle and turns off delete left margin on row 22. A click on row 22
  // reverses both, so only one of the two is on.
  machine.press("t");
  machine.settle();
  EXPECT_EQ(machine.text(20, 41, 5), " ON  ");
  EXPECT_EQ(machine.text(22, 41, 5), " OFF ");
  machine.click(22, 30);  // the delete row
  machine.settle();
  EXPECT_EQ(machine.text(20, 41, 5), " OFF ");
  EXPECT_EQ(machine.text(22, 41, 5), " ON  ");

  // The reset mark puts the margins back to 0 and 80 and the page back to 66 and 8, and turns
  // delete left margin off. A zero left margin is shown blank.
  machine.click(8, 36);  // the reset mark
  machine.settle();
  EXPECT_EQ(machine.text(10, 35, 11), "    R:  132");
  EXPECT_EQ(machine.text(12, 35, 11), "    R:   80");
  EXPECT_EQ(machine.text(14, 35, 12), " 66 Skip:  8");
  EXPECT_EQ(machine.text(22, 41, 5), " OFF ");
  EXPECT_EQ(p.settings.delete_left_margin, 0);

  // The compress margins go through the same dialog and keep the normal ones.
  machine.type("c4\r30\r");
  machine.settle();
  EXPECT_EQ(p.settings.compress_left_margin, 4);
  EXPECT_EQ(p.settings.compress_right_margin, 30);
  EXPECT_EQ(p.settings.left_margin, 0);
  EXPECT_EQ(p.settings.right_margin, 80);
  machine.press("Esc");
  finish();
  // After Esc the menu bar shows the normal right margin again and the options screen is gone.
  EXPECT_EQ(machine.text(3, 9, 5), "   80");  // the menu bar's margins
  EXPECT_EQ(machine.text(12, 17, 5), std::string(5, ' '));
}

}  // namespace
}  // namespace lorvane::printmenu
