/*
 * Tests the print menu drawn over the file screen. The tests cover the pica, NLQ and compress
 * styles (at most one is on), the layout and the moving bar, the per-file encoding on the Print
 * row, mouse clicks, the ways of closing, a shortened device name, the form feed key, box mode,
 * and toggles shared with the settings screen. open_menu runs print_menu on the program's thread
 * through start, and each later key needs a settle before the screen is read. Other tests queue
 * their input first and call print_menu or a toggle directly. Closing sets print_menu_choice and
 * menu_bar_request.
 */
#include "printmenu/print_menu.h"

#include <gtest/gtest.h>

#include "printmenu/print_fixture.h"
#include "shell/program.h"

namespace lorvane::printmenu {
namespace {

class PrintMenuTest : public print::PrintTest {
 protected:
  void SetUp() override { show_files({{"A.TXT", "A\n"}, {"B.TXT", "B\n"}}); }
  void open_menu() {
    start([&] { print_menu(p); });
  }
  // The bar is detected by the highlight attribute at column 30 of a row.
  bool bar_on(int row) const { return machine.attr(row, 30) == p.settings.attr_highlight; }
  // Reads row 5 one column past a label's start. For all four labels that cell is not the key
  // letter, which is checked separately.
  std::uint8_t label_attr(int col) const { return machine.attr(5, col + 1); }
};

struct StyleCase {
  const char* name;
  // These are the flag values before the toggle; the *_after fields are the expected values after
  // it.
  std::uint8_t pica, nlq, compress, special;  // before
  // One of toggle_pica, toggle_nlq, toggle_compress or toggle_special.
  void (*toggle)(Context&);
  std::uint8_t pica_after, nlq_after, compress_after, special_after;
};

class StyleToggleTest : public PrintMenuTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(StyleToggleTest, AtMostOneOfPicaNlqAndCompressIsOn) {
  const StyleCase& c = GetParam();
  SettingsRecord& s = p.settings;
  s.pica_on = c.pica;
  s.nlq_on = c.nlq;
  s.compress_on = c.compress;
  s.special_on = c.special;
  c.toggle(p);
  EXPECT_EQ(s.pica_on, c.pica_after);
  EXPECT_EQ(s.nlq_on, c.nlq_after);
  EXPECT_EQ(s.compress_on, c.compress_after);
  EXPECT_EQ(s.special_on, c.special_after);
  // The labels of the flags that changed show them; the key letter stays highlighted.
  const struct {
    // Each entry holds the flag before and after, the label's start column and the column of its
    // key letter.
    std::uint8_t before, after;
    int col, key_col;
  } labels[] = {{c.pica, s.pica_on, 25, 28},
                {c.nlq, s.nlq_on, 36, 36},
                {c.compress, s.compress_on, 42, 42},
                {c.special, s.special_on, 52, 52}};
  for (const auto& label : labels) {
    // Only labels whose flag changed are checked, because only those are redrawn.
    if (label.before == label.after) continue;
    EXPECT_EQ(label_attr(label.col), label.after ? s.attr_highlight : s.attr_normal) << label.col;
    EXPECT_EQ(machine.attr(5, label.key_col), s.attr_highlight) << label.col;
  }
}

// Turning one of pica, NLQ or compress on clears the other two. Special stands outside that group:
// "pica on turns nlq off" goes from (0,1,0,1) to (1,0,0,1), so special stays on. Turning a flag
// off changes nothing else.
INSTANTIATE_TEST_SUITE_P(
    Styles, StyleToggleTest,
    ::testing::Values(
        StyleCase{"pica on turns compress off", 0, 0, 1, 0, toggle_pica, 1, 0, 0, 0},
        StyleCase{"pica on turns nlq off", 0, 1, 0, 1, toggle_pica, 1, 0, 0, 1},
        StyleCase{"nlq on turns pica off", 1, 0, 0, 0, toggle_nlq, 0, 1, 0, 0},
        StyleCase{"compress on turns nlq off", 0, 1, 0, 0, toggle_compress, 0, 0, 1, 0},
        StyleCase{"off touches nothing else", 1, 0, 0, 1, toggle_pica, 0, 0, 0, 1},
        StyleCase{"special on keeps the others", 0, 0, 1, 0, toggle_special, 0, 0, 1, 1},
        StyleCase{"special off keeps the others", 1, 0, 0, 1, toggle_special, 1, 0, 0, 0}));

// With compress on, the menu bar shows the compress right margin, 132, right-aligned in five
// columns at row 3, column 9, with column 11 highlighted. With compress off it shows the normal
// right margin, 80 here, in the normal attribute.
TEST_F(PrintMenuTest, CompressShowsItsMarginsOnTheMenuBar) {
  p.settings.compress_right_margin = 132;
  toggle_compress(p);
  EXPECT_EQ(machine.text(3, 9, 5), "  132");
  EXPECT_EQ(machine.attr(3, 11), p.settings.attr_highlight);
  toggle_compress(p);
  EXPECT_EQ(machine.text(3, 9, 5), "   80");
  EXPECT_EQ(machine.attr(3, 11), p.settings.attr_normal);
}

TEST_F(PrintMenuTest, LayoutAndTheBar) {
  open_menu();
  EXPECT_EQ(machine.text(4, 23, 9), "\xBA Lpt1  \xC8");
  EXPECT_EQ(machine.text(6, 25, 20), "  [R]edirect to file");
  EXPECT_EQ(machine.text(12, 25, 38), "  [ 0] [ 1] [ 2] [ 3]    Changes Pmode");
  EXPECT_EQ(machine.text(22, 25, 17), "  [Esc]     Abort");
  EXPECT_EQ(machine.text(10, 54, 5), " OFF ");
  EXPECT_EQ(machine.text(18, 34, 16), "IBM Box Graphics");
  EXPECT_EQ(machine.text(23, 53, 10), "Filter OFF");
  EXPECT_EQ(machine.text(5, 25, 4), "picA");
  // The bar opens on row 8, the Print item.
  EXPECT_TRUE(bar_on(8));
  EXPECT_EQ(machine.attr(12, 29), p.settings.attr_normal);  // the mark of mode 0

  // The first Up moves from Print to Redirect on row 6. The second wraps to Abort on row 22, and
  // Down wraps back to Redirect.
  machine.press("Up");
  machine.press("Up");
  machine.settle();
  EXPECT_TRUE(bar_on(22));  // from Redirect up to Abort
  machine.press("Down");
  machine.settle();
  EXPECT_TRUE(bar_on(6));
  EXPECT_FALSE(bar_on(22));

  // h turns the header on, and both the menu and the status line on row 24 show it. 3 selects
  // print mode 3, which changes the attributes of the mode marks at columns 29 and 44.
  machine.press("h");
  machine.press("3");
  machine.settle();
  EXPECT_EQ(machine.text(10, 54, 5), " ON  ");
  EXPECT_EQ(machine.text(24, 22, 5), " ON  ");  // the status line follows
  EXPECT_EQ(machine.attr(12, 44), p.settings.attr_normal);
  EXPECT_EQ(machine.attr(12, 29), p.run.menu_attr);
  // Enter on the Pmode item cycles the mode: 3 wraps to 0.
  machine.press("Down");
  machine.press("Down");
  machine.press("Down");
  machine.press("Enter");
  machine.settle();
  EXPECT_EQ(p.settings.print_mode, 0);
  EXPECT_EQ(machine.attr(12, 29), p.settings.attr_normal);
  EXPECT_EQ(machine.attr(12, 44), p.settings.attr_highlight);

  // Esc closes with the abort choice, and the file list is drawn again where the menu stood.
  machine.press("Esc");
  finish();
  EXPECT_EQ(p.print_menu.print_menu_choice, menu_choice::abort);
  EXPECT_EQ(machine.text(6, 25, 5), std::string(5, ' '));  // the list is back
}

// The menu opens at once whatever the print server does: choosing the device again (each of the
// three in turn) asks nothing in the program's thread of a server that never answers.
TEST_F(PrintMenuTest, TheMenuOpensAtOnceWhenThePrintServerNeverAnswers) {
  machine.set_print_server_silent(true);
  open_menu();
  EXPECT_EQ(machine.text(6, 25, 20), "  [R]edirect to file");
  machine.press("Esc");
  finish();
  // print_server_waits counts how often the program waited on the print server; opening and
  // closing the menu must add none.
  EXPECT_EQ(machine.print_server_waits(), 0);
}

// The encoding kept for the file under the cursor stands after "[P]rint"; E or a click on it
// cycles it (a click there prints nothing), for that file only.
TEST_F(PrintMenuTest, TheFilesEncodingIsShownAndCycledOnThePrintRow) {
  open_menu();
  EXPECT_EQ(machine.text(8, 44, 16), "[E]ncoding Auto ") << machine.screen_dump();
  EXPECT_EQ(machine.attr(8, 45), p.settings.attr_highlight);
  // Starting from Auto, each e steps to the next encoding: Auto, UTF-8, CP437, Lat-1.
  for (const char* shown : {"UTF-8", "CP437", "Lat-1"}) {
    machine.press("e");
    machine.settle();
    EXPECT_EQ(machine.text(8, 55, 5), shown);
  }
  // After Down moves the bar off Print, a click on the encoding wraps Lat-1 back to Auto and
  // returns the bar to row 8 without printing. The following e sets UTF-8.
  machine.press("Down");
  machine.click(8, 50);
  machine.settle();
  EXPECT_FALSE(machine.program_finished()) << "the click printed nothing";
  EXPECT_EQ(machine.text(8, 55, 5), "Auto ");
  EXPECT_TRUE(bar_on(8));
  machine.press("e");
  machine.press("Esc");
  finish();
  EXPECT_EQ(p.print_menu.print_menu_choice, menu_choice::abort);
  EXPECT_EQ(printed(), "");
  const auto chosen = [&](const char* name) {
    return config::chosen_encoding(p.text_settings, machine.dos(), name);
  };
  // Only A.TXT, the file under the cursor, has an encoding stored; B.TXT stays automatic.
  EXPECT_EQ(chosen("A.TXT"), print::TextEncoding::utf8);
  EXPECT_EQ(chosen("B.TXT"), print::TextEncoding::automatic);
}

// On a directory there is no file to choose for.
TEST_F(PrintMenuTest, NoEncodingOnADirectory) {
  // SUB sorts into slot (5, 1), so the cursor sits on a directory. The encoding field is blank and
  // e stores nothing.
  machine.write_file('C', "SUB/X.TXT", "x\n");
  rebuild();
  put_cursor(5, 1);
  open_menu();
  EXPECT_EQ(machine.text(8, 44, 16), std::string(16, ' ')) << machine.screen_dump();
  machine.press("e");
  machine.press("Esc");
  finish();
  EXPECT_TRUE(p.text_settings.file_encodings.empty());
}

TEST_F(PrintMenuTest, AClickBetweenTwoLabelsSelectsTheFirstItemOnly) {
  open_menu();
  // Column 30 lies between the "picA" label (25) and the nlq label (36). The click only moves the
  // bar to the first item on row 6 and turns no style on. The later click at column 37 falls
  // inside the nlq label and toggles it.
  machine.click(5, 30);
  machine.settle();
  EXPECT_TRUE(bar_on(6));
  EXPECT_FALSE(machine.program_finished());
  EXPECT_EQ(p.settings.pica_on + p.settings.nlq_on + p.settings.compress_on, 0);
  machine.click(5, 37);
  machine.settle();
  EXPECT_EQ(p.settings.nlq_on, 1);
  machine.press("Esc");
  finish();
}

// input is queued before print_menu runs; choice and request are the expected print_menu_choice
// and menu_bar_request.
struct CloseCase {
  const char* name;
  std::function<void(platform::TestMachine&)> input;
  std::uint8_t choice;
  std::uint8_t request;
};

class MenuCloseTest : public PrintMenuTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(MenuCloseTest, LeavesAChoiceOrANeighbour) {
  const CloseCase& c = GetParam();
  c.input(machine);
  // Called directly on the test's thread, because all its input is already queued.
  print_menu(p);
  EXPECT_EQ(p.print_menu.print_menu_choice, c.choice);
  EXPECT_EQ(p.run.menu_bar_request, c.request);
}

// P, R, Enter on the opening bar and a click on the Redirect row all close with a choice. Left,
// Right and clicks on the frame at columns 23 and 64 abort and name the View or File menu. The
// right button (button 1) aborts.
INSTANTIATE_TEST_SUITE_P(
    Ways, MenuCloseTest,
    ::testing::Values(CloseCase{"P prints", [](auto& m) { m.press("p"); }, menu_choice::print, 2},
                      CloseCase{"R redirects", [](auto& m) { m.press("r"); }, menu_choice::redirect,
                                2},
                      CloseCase{"Enter with the bar where it opens prints",
                                [](auto& m) { m.press("Enter"); }, menu_choice::print, 2},
                      CloseCase{"Left walks to View", [](auto& m) { m.press("Left"); },
                                menu_choice::abort, menu_code::view},
                      CloseCase{"Right walks to File", [](auto& m) { m.press("Right"); },
                                menu_choice::abort, menu_code::file},
                      CloseCase{"the left frame walks to View", [](auto& m) { m.click(12, 23); },
                                menu_choice::abort, menu_code::view},
                      CloseCase{"the right frame walks to File", [](auto& m) { m.click(12, 64); },
                                menu_choice::abort, menu_code::file},
                      CloseCase{"a click on the redirect item", [](auto& m) { m.click(6, 40); },
                                menu_choice::redirect, 2},
                      CloseCase{"the right button aborts", [](auto& m) { m.click(12, 40, 1); },
                                menu_choice::abort, 2}));

// device_choice 2 selects the named device. A 40-character name is longer than seven characters,
// so the device field shows "Spec".
TEST_F(PrintMenuTest, ALongDeviceNameIsShortened) {
  p.settings.device_choice = 2;
  p.settings.device_name[0] = 40;
  p.settings.device_name[1] = 40;
  for (int i = 0; i < 40; ++i) p.settings.device_name[2 + i] = 'x';
  open_menu();
  EXPECT_EQ(machine.text(4, 25, 5), "Spec ");
  machine.press("Esc");
  finish();
}

TEST_F(PrintMenuTest, FormFeedIsSentAtOnce) {
  open_menu();
  // f sends one form feed to Lpt1 at once, keeps the menu open and leaves no handle open.
  machine.press("f");
  machine.settle();
  EXPECT_EQ(printed(), "\f");
  EXPECT_FALSE(machine.program_finished());
  machine.press("Esc");
  finish();
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(PrintMenuTest, BoxModeTextFollowsTheBar) {
  open_menu();
  // b sets box_mode to 1. The user-defined text replaces "IBM Box Graphics" on the menu and on the
  // status line, and the menu copy takes the bar's attribute.
  machine.press("b");
  machine.settle();
  EXPECT_EQ(machine.text(18, 34, 25), "User Defined Box Graphics");
  EXPECT_EQ(machine.text(24, 43, 25), "User Defined Box Graphics");
  EXPECT_EQ(machine.attr(18, 34), p.run.menu_attr);
  machine.press("Esc");
  finish();
  EXPECT_EQ(p.settings.box_mode, 1);
}

TEST_F(PrintMenuTest, SharedTogglesOfTheSettingsScreen) {
  // These toggles are shared with the settings screen and draw at its positions: single sheet on
  // row 17 and snow on row 15. The redirect codes flag goes from 1 to 0.
  toggle_single_sheet(p);
  EXPECT_EQ(p.settings.single_sheet, 1);
  EXPECT_EQ(machine.text(17, 20, 5), " ON  ");
  toggle_snow(p);
  EXPECT_EQ(machine.text(15, 35, 5), " ON  ");
  toggle_redirect_codes(p);
  EXPECT_EQ(p.settings.redirect_codes_off, 0);
  // The header state is not drawn over the settings menu.
  p.run.menu_bar_request = menu_code::set;
  const std::string before = machine.text(10, 54, 5);
  toggle_header(p);
  EXPECT_EQ(p.settings.header_off, 0);
  EXPECT_EQ(machine.text(10, 54, 5), before);
}

}  // namespace
}  // namespace lorvane::printmenu
