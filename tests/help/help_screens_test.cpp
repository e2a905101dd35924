/*
 * Drives the help menu, the three key screens and the full help page through queued keys and
 * clicks. It checks the cells each one draws, and checks that leaving gives back the fixture's
 * patterned screen, cursor, window and pointer. When the menu closes it records where to go next
 * in run.menu_bar_request: help when it just closes, set or quit when Left, Right or a click on a
 * side walks the menu bar. Screens owned by other parts are reached through
 * program.help_screens.links, and tests install small functions there to see the page come back
 * after them. Most tests start a screen, inspect it while it waits, and settle after the closing
 * key.
 */
#include "help/help_screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "help/colour_setup.h"
#include "help_fixture.h"
#include "printmenu/print_options.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace lorvane::help {
namespace {

using platform::TestMachine;

// The bar is drawn in attr_highlight, while the other items use run.menu_attr.
class HelpMenu : public HelpFixture {
 protected:
  std::uint8_t highlight() const { return program.settings.attr_highlight; }
  std::uint8_t body() const { return program.run.menu_attr; }
  // The bar covers columns 55 to 78 of an item's row.
  bool bar_on(int row) const {
    // Checking both ends proves the bar spans the whole item width, not only its text.
    return machine.attr(row, 55) == highlight() && machine.attr(row, 78) == highlight();
  }
};

TEST_F(HelpMenu, DrawsItsBoxUnderTheHelpLabel) {
  machine.start([&] { help_menu(program); });
  // Items stand on every second row from 6 to 14 at column 60, inside a frame that runs from
  // column 54 to 79 and from row 4 to row 16.
  EXPECT_EQ(machine.text(6, 60, 13), "[H]elp screen");
  EXPECT_EQ(machine.text(8, 60, 10), "[A]lt-keys");
  EXPECT_EQ(machine.text(10, 60, 11), "[C]trl-keys");
  EXPECT_EQ(machine.text(12, 60, 12), "[M]ouse help");
  EXPECT_EQ(machine.text(14, 60, 12), "[Esc]  Abort");
  EXPECT_EQ(machine.text(4, 54, 26),
            "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBC      \xC8"
            "\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(machine.ch(16, 54), 0xC8);
  EXPECT_EQ(machine.ch(16, 79), 0xBC);
  // Only the inside of the box takes the bar and body colours; the frame and its bottom edge stay
  // in attr_normal.
  EXPECT_EQ(machine.attr(16, 60), program.settings.attr_normal);
  EXPECT_TRUE(bar_on(6));
  EXPECT_EQ(machine.attr(6, 54), program.settings.attr_normal) << "the frame keeps its colour";
  EXPECT_EQ(machine.attr(6, 79), program.settings.attr_normal);
  EXPECT_EQ(machine.attr(8, 60), body());
  EXPECT_EQ(machine.ch(17, 54), before.at(17, 54).ch) << "nothing below the box";
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_TRUE(screen_restored());
}

struct CloseCase {
  const char* what;
  std::function<void(TestMachine&)> script;
  std::uint8_t request;
};

TEST_F(HelpMenu, ClosesAndWalksTheMenuBar) {
  // Each case queues its input before help_menu runs and then expects one request. In the
  // ignored-keys case the final Q is the key that closes the menu. Up wraps from the first item to
  // Abort, and four Downs also reach Abort.
  const CloseCase cases[] = {
      {"Esc", [](TestMachine& m) { m.press("Esc"); }, menu_code::help},
      {"q", [](TestMachine& m) { m.press("q"); }, menu_code::help},
      {"other keys are ignored",
       [](TestMachine& m) {
         m.press("x");
         m.press("F2");
         m.press("Alt-A");
         m.press("Q");
       },
       menu_code::help},
      {"Up from the first item wraps to Abort",
       [](TestMachine& m) {
         m.press("Up");
         m.press("Enter");
       },
       menu_code::help},
      {"Down four times reaches Abort",
       [](TestMachine& m) {
         for (int i = 0; i < 4; ++i) m.press("Down");
         m.press("Enter");
       },
       menu_code::help},
      {"Left walks to Set", [](TestMachine& m) { m.press("Left"); }, menu_code::set},
      {"Right walks to Quit", [](TestMachine& m) { m.press("Right"); }, menu_code::quit},
      {"right button", [](TestMachine& m) { m.click(8, 65, 1); }, menu_code::help},
      {"click on Abort", [](TestMachine& m) { m.click(14, 65); }, menu_code::help},
      {"click on the left edge", [](TestMachine& m) { m.click(9, 54); }, menu_code::set},
      {"a click beside the box, where the pointer cannot go, does nothing",
       [](TestMachine& m) {
         m.click(9, 30);
         m.press("Esc");
       },
       menu_code::help},
      {"click on the right edge", [](TestMachine& m) { m.click(9, 79); }, menu_code::quit},
      {"clicks between items do nothing",
       [](TestMachine& m) {
         m.click(7, 65);
         m.click(13, 65);
         m.press("Esc");
       },
       menu_code::help},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh machine per case; its untouched screen is the reference for what help_menu must give
    // back.
    TestMachine m;
    Program p(m);
    ui::mouse_reset(p.kit);
    const platform::Video screen = m.video();
    c.script(m);
    help_menu(p);
    EXPECT_EQ(p.run.menu_bar_request, c.request);
    EXPECT_EQ(m.video().cells(), screen.cells()) << "the screen under the menu is back";
    // script_empty shows that every queued key and click was read, so nothing is left over for a
    // later screen.
    EXPECT_TRUE(m.script_empty());
  }
}

TEST_F(HelpMenu, AltKeysAndBackWithTheBarInPlace) {
  // Writing "under" at (20, 5) leaves the text cursor at (20, 10), which is checked after the menu
  // closes.
  ui::put_text_at(program.kit, 20, 5, "under", 0x07);  // the cursor stands behind it
  before = machine.video();
  // Down moves the bar to Alt-keys and a opens that screen, so the bar is still on row 8 when the
  // key screen closes.
  keys({"Down", "a"});
  machine.start([&] { help_menu(program); });
  EXPECT_EQ(machine.text(10, 14, 8), "ALT-KEYS");
  EXPECT_EQ(machine.text(12, 14, 30), "[Alt-A]    This Alt-Key Screen");
  // Any key closes the key screen but leaves the menu open.
  machine.press("x");
  machine.settle();
  EXPECT_FALSE(machine.program_finished()) << "the menu is still open";
  EXPECT_EQ(machine.text(10, 60, 11), "[C]trl-keys") << "the menu under the key screen is back";
  EXPECT_EQ(machine.ch(12, 14), before.at(12, 14).ch) << "and so is the list beside it";
  EXPECT_EQ(machine.attr(20, 30), before.at(20, 30).attr);
  EXPECT_TRUE(bar_on(8));
  EXPECT_EQ(machine.attr(6, 55), body());
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_TRUE(screen_restored());
  EXPECT_EQ(machine.video().cursor_row(), 20);
  EXPECT_EQ(machine.video().cursor_col(), 10);
}

TEST_F(HelpMenu, ItemsByClickAndByEnter) {
  // The click is queued on the Ctrl-keys row, so the menu performs that item as soon as it reads
  // input.
  machine.click(10, 70);
  machine.start([&] { help_menu(program); });
  EXPECT_EQ(machine.text(10, 14, 9), "CTRL-KEYS") << "the click performs the item";
  EXPECT_TRUE(bar_on(10)) << "and moved the bar there";
  EXPECT_EQ(machine.attr(6, 55), body());
  // After the key screen closes, the menu is redrawn with the bar still on row 10.
  machine.click(12, 70);  // any button ends the key screen
  machine.settle();
  EXPECT_EQ(machine.text(10, 60, 11), "[C]trl-keys");
  EXPECT_TRUE(bar_on(10));

  // Down from Ctrl-keys reaches Mouse help on row 12.
  keys({"Down", "Enter"});
  machine.settle();
  EXPECT_EQ(machine.text(10, 14, 10), "MOUSE-KEYS");
  machine.press("Esc");
  // Two Downs from Mouse help go to Abort and then wrap to the Help screen item, so Enter opens
  // the page.
  machine.press("Down");
  machine.press("Down");
  machine.press("Enter");
  machine.settle();
  EXPECT_EQ(machine.text(1, 2, 11), "Use the cur") << "Down from Mouse help wraps to the page";
  machine.press("Esc");
  // Esc closes the page and returns to the menu, and from there F1 opens the same page.
  machine.press("F1");
  machine.settle();
  EXPECT_EQ(machine.text(1, 2, 11), "Use the cur") << "F1 opens the page too";
  // The first Esc closes the page and the second closes the menu.
  machine.press("Esc");
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_EQ(program.run.menu_bar_request, menu_code::help);
  EXPECT_TRUE(screen_restored());
}

// right is the column of the frame's right side; rows pairs each body row with the text expected
// there.
struct KeyScreenCase {
  KeyScreen screen;
  std::string title;
  int right;
  std::vector<std::pair<int, std::string>> rows;
};

class KeyScreens : public HelpFixture {};

TEST_F(KeyScreens, TitlesAndEveryLineAtItsRow) {
  const KeyScreenCase cases[] = {
      {KeyScreen::alt_keys,
       "ALT-KEYS",
       68,
       {{12, "[Alt-A]    This Alt-Key Screen"},
        {13, "[Alt-B]    Toggle Ibm/User defined Box Graphics"},
        {14, "[Alt-C]    Change Colors "},
        {15, "[Alt-D]    Delete File under cursor"},
        {16, "[Alt-F]    Toggle Cursor Flash \x0F"},
        {17, "[Alt-I]    Toggle on/off Information Display."},
        {18, "[Alt-M]    Toggle auto Tag advance  \x11"},
        {19, "[Alt-P]    Preview # of pages printed in each P_mode"},
        {20, "[Alt-R]    Rename file under cursor"},
        {21, "[Alt-S]    Toggle Sound   \x0E"},
        {22, ""}}},
      {KeyScreen::ctrl_keys,
       "CTRL-KEYS",
       68,
       {{12, "[Ctrl-A]   This Ctrl-Key Screen"},
        {13, "[Ctrl-B]   Toggle Mouse Left/Right buttons"},
        {14, ""},
        {15, "[Ctrl-F]   Toggle Filter on/off for removing"},
        {16, "           characters < 32  Except Tabs Lf CR.   \x15"},
        {17, ""},
        {18, "[Ctrl-P]   Print file from page n to page n"},
        {19, "[Ctrl-R]   Refresh screen"},
        {20, "[Ctrl-S]   Set Mouse Scroll Speed (view)"},
        {21, "[Ctrl-N]   Toggle Print line numbers"},
        {22, "[Ctrl-X]   Toggle Sorting > Alpha - Extension - None"}}},
      {KeyScreen::mouse_keys,
       "MOUSE-KEYS",
       79,
       {{12, "[Ctrl-B]   Reverse Left/Right mouse buttons"},
        {13, "[Ctrl-S]   Set Mouse Scroll Speed (view)"},
        {14, ""},
        {15, "In File display move the mouse pointer to the selected file."},
        {16, "Pressing the LEFT button will select the file. Pressing the "},
        {17, "LEFT button again will View it. If it's a Dir you can go to"},
        {18, "that path. The RIGHT button will Tag the files."},
        {19, "Choose options on the bottom or top menu bar by pointing the"},
        {20, "mouse and clicking the left button. Inside a menu the LEFT button"},
        {21, "selects and the RIGHT Escapes."},
        {22, "If you reverse the buttons then reverse Left/Right above."}}},
  };
  for (const KeyScreenCase& c : cases) {
    SCOPED_TRACE(c.title);
    TestMachine m;
    Program p(m);
    ui::mouse_reset(p.kit);
    // The cursor, window and text_attr are given unusual values so the test can see that the key
    // screen saves and restores them.
    p.kit.screen.cursor_row = 7;
    p.kit.screen.cursor_col = 30;
    ui::set_window(p.kit.screen, 2, 3, 20, 40);
    p.kit.screen.text_attr = 0x5A;
    const platform::Video screen = m.video();
    m.start([&] { show_key_screen(p, c.screen); });

    // Body lines use run.menu_attr, while the title and the frame use attr_highlight.
    const std::uint8_t body = p.run.menu_attr;
    const std::uint8_t frame = p.settings.attr_highlight;
    EXPECT_EQ(m.text(10, 14, static_cast<int>(c.title.size())), c.title);
    for (int i = 0; i < static_cast<int>(c.title.size()); ++i) EXPECT_EQ(m.attr(10, 14 + i), frame);
    EXPECT_EQ(m.ch(10, 13), 0xCD) << "the title stands in the top border";
    for (const auto& [row, text] : c.rows) {
      // The width runs from column 14 up to the frame. For right 68 it is 54, so a 30-character
      // line must be followed by 24 spaces.
      const int width = c.right - 14;  // up to the frame
      EXPECT_EQ(m.text(row, 14, width), text + std::string(width - text.size(), ' ')) << row;
      EXPECT_EQ(m.attr(row, 14), body);
    }
    // Row 11, between the title and the first line, is blank across the frame's inside.
    EXPECT_EQ(m.text(11, 13, c.right - 13), std::string(c.right - 13, ' '));
    // The corner checks place the frame from column 12 to right and from row 10 to row 23.
    EXPECT_EQ(m.ch(10, 12), 0xC9);
    EXPECT_EQ(m.ch(10, c.right), 0xBB);
    EXPECT_EQ(m.ch(23, c.right), 0xBC);
    EXPECT_EQ(m.ch(16, c.right), 0xBA);
    EXPECT_EQ(m.attr(16, c.right), frame);
    // Only the mouse screen is wider, reaching column 79, and it carries a label on its top border
    // in the body colour.
    if (c.screen == KeyScreen::mouse_keys) {
      EXPECT_EQ(m.text(10, 24, 17),
                "\xFF"
                "F10=This"
                "\xFF"
                "screen"
                "\xFF");
      EXPECT_EQ(m.attr(10, 24), body);
      EXPECT_EQ(m.ch(20, 78), 'n') << "the longest line ends inside the frame";
    } else {
      // The two narrower screens leave column 69 as it was.
      EXPECT_EQ(m.ch(16, 69), screen.at(16, 69).ch) << "nothing right of the box";
    }

    m.press("Esc");
    m.settle();
    EXPECT_TRUE(m.program_finished());
    EXPECT_EQ(m.video().cells(), screen.cells());
    EXPECT_EQ(p.kit.screen.text_attr, 0x5A);
    EXPECT_EQ(p.kit.screen.win_top, 2);
    EXPECT_EQ(p.kit.screen.win_left, 3);
    EXPECT_EQ(p.kit.screen.win_right, 40);
    EXPECT_EQ(m.video().cursor_row(), 7);
    EXPECT_EQ(m.video().cursor_col(), 30);
    // After closing, the pointer is placed on the cursor's row at column 55.
    EXPECT_EQ(m.mouse().pointer_row(), 7) << "the pointer goes to the cursor's row";
    EXPECT_EQ(m.mouse().pointer_col(), 55);
  }
}

// Stand-ins for screens of other parts that the help page opens.
void a_make_directory_box(Program& p) {
  ui::Kit& kit = p.kit;
  ui::set_window(kit.screen, 10, 20, 14, 50);
  kit.screen.text_attr = 0x4F;
  ui::save_window(kit);
  ui::put_text_at(kit, 12, 22, "MAKE DIRECTORY", 0x4F);
  ui::wait_key(kit);
  ui::restore_window(kit);
}

// Writes "12" where the test can see whether a redraw happened after the page closed.
void margins_shown(Program& p) {
  ui::put_text_at(p.kit, 3, 3, "12", p.settings.attr_normal);
}

class HelpPage : public HelpFixture {
 protected:
  // The first ten characters of the page's first line identify the page.
  bool page_shown() const { return machine.text(1, 2, 10) == "Use the cu"; }
};

TEST_F(HelpPage, KeyLinesStripeSamplesAndFunctionKeys) {
  machine.start([&] { show_help_page(program); });
  const SettingsRecord& s = program.settings;
  // The frame spans the whole screen, from (0, 0) to (24, 79).
  EXPECT_EQ(machine.ch(0, 0), 0xC9);
  EXPECT_EQ(machine.ch(24, 79), 0xBC);
  EXPECT_EQ(machine.text(1, 2, 58), "Use the cursor keys to move to the file you want to print.");
  EXPECT_EQ(machine.text(2, 2, 44), "[Home] = top-left       [End] = bottom-right");
  EXPECT_EQ(machine.text(3, 2, 42), "The space bar will tag or untag the files.");
  EXPECT_EQ(machine.text(4, 2, 58), std::string(58, ' '));
  const std::pair<int, std::string> key_lines[] = {
      {5, "[ H]\xCD\xCD\xCD\xCD\xCD\x10 Help menu"},
      {7, "[Ctrl-A]\xCD\x10 Shows Ctrl-keys functions"},
      {8, "[Alt-A]\xCD\xCD\x10 Shows Alt-keys  functions"},
      {9, "[TAB]\xCD\xCD\xCD\xCD\x10 Tag All Toggle"},
      {10, "[Page Dn]\x10 Display more Files if any."},
      {11, "[ 0]\xCD\xCD\xCD\xCD\xCD\x10 Put you in Print\xFAMode0  normal"},
      {13, "[ 2]\xCD\xCD\xCD\xCD\xCD\x10 Print\xFAMode2  skips extra blank lines past 1"},
      {20, "[Alt-P]\xCD\xCD\x10 Preview # of pages printed for each P_mode"},
      {23, "[Esc]\xCD\xCD\xCD\xCD\x10 Quit."},
  };
  for (const auto& [row, text] : key_lines) {
    EXPECT_EQ(machine.text(row, 2, static_cast<int>(text.size())), text) << row;
  }
  // Every row from 5 to 23 has the same character at column 11, so all the key lines are aligned.
  for (int row = 5; row <= 23; ++row) EXPECT_EQ(machine.ch(row, 11), 0x10) << row;
  EXPECT_EQ(machine.attr(23, 12), s.attr_normal);

  // Columns 60 to 63 form a highlighted stripe over rows 1 to 23, with no text on row 10.
  for (int row = 1; row <= 23; ++row) {
    for (int col = 60; col <= 63; ++col) EXPECT_EQ(machine.attr(row, col), s.attr_highlight);
  }
  EXPECT_EQ(machine.text(10, 60, 4), "    ");
  // Each sample has a label row and a row in its own colour: today on rows 1 and 2, directories on
  // 4 and 5, tagged files on 7 and 8.
  EXPECT_EQ(machine.text(1, 65, 13), "TODAY FILES  ");
  EXPECT_EQ(machine.text(2, 65, 13), "in this color");
  EXPECT_EQ(machine.attr(2, 77), s.attr_today);
  EXPECT_EQ(machine.text(4, 65, 13), "Directories  ");
  EXPECT_EQ(machine.attr(5, 65), s.attr_highlight);
  EXPECT_EQ(machine.text(7, 65, 13), "Tagged files ");
  EXPECT_EQ(machine.attr(8, 65), s.attr_mark);
  const char* const labels[][2] = {{"F1 ", "Help"},         {"F2 ", "Select Margins"},
                                   {"F4 ", "Pick Printer"}, {"F5 ", "Make Directory"},
                                   {"F8 ", "Inspect File"}, {"F9 ", "Info"},
                                   {"F10", "Mouse Help"}};
  // Function keys stand on every second row from 11, so i = 6 gives row 23 for F10. Each key is
  // highlighted at column 61, with its name at column 65 in the normal colour.
  for (int i = 0; i < 7; ++i) {
    const int row = 11 + 2 * i;
    EXPECT_EQ(machine.text(row, 61, 3), labels[i][0]);
    EXPECT_EQ(machine.attr(row, 61), s.attr_highlight);
    const std::string label = labels[i][1];
    EXPECT_EQ(machine.text(row, 65, static_cast<int>(label.size())), label);
    EXPECT_EQ(machine.attr(row, 65), s.attr_normal);
  }
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_TRUE(screen_restored());
}

TEST_F(HelpPage, KeysThatKeepThePageOpen) {
  // With no links installed, these keys run nothing and the page stays as it was.
  const char* const keep[] = {"F1", "F8", "F2", "F4", "F5"};  // no linked screens here
  machine.start([&] { show_help_page(program); });
  for (const char* key : keep) {
    SCOPED_TRACE(key);
    const platform::Video page = machine.video();
    machine.press(key);
    machine.settle();
    EXPECT_FALSE(machine.program_finished());
    EXPECT_EQ(machine.video().cells(), page.cells());
  }
  // F9 opens the info box over the page.
  machine.press("F9");
  machine.settle();
  EXPECT_EQ(machine.text(8, 9, 7), "I N F O");
  machine.click(12, 30);  // the click that closes it does not close the page as well
  machine.settle();
  EXPECT_FALSE(machine.program_finished());
  EXPECT_TRUE(page_shown());
  EXPECT_NE(machine.text(8, 9, 7), "I N F O");
  machine.press("Enter");
  machine.settle();
  EXPECT_TRUE(machine.program_finished()) << "any other key closes the page";
  EXPECT_TRUE(screen_restored());
}

TEST_F(HelpPage, LinkedScreenReturnsToThePage) {
  // The links stand in for other parts' screens; each lambda captures the fixture to reach
  // program.
  program.help_screens.links.make_directory = [this] { a_make_directory_box(program); };
  program.help_screens.links.redraw_margins = [this] { margins_shown(program); };
  // F5 is queued before the page opens, so the box appears at once.
  machine.press("F5");
  machine.start([&] { show_help_page(program); });
  EXPECT_EQ(machine.text(12, 22, 14), "MAKE DIRECTORY");
  // Enter closes the box, which restores its own area, and control returns to the page.
  machine.press("Enter");
  machine.settle();
  EXPECT_FALSE(machine.program_finished());
  EXPECT_TRUE(page_shown());
  EXPECT_NE(machine.text(12, 22, 14), "MAKE DIRECTORY");
  // Any key the page does not handle closes it.
  machine.press("x");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  // redraw_margins runs after the page restores the screen, so its "12" stands over the patterned
  // cells while row 1 is back to what it was.
  EXPECT_EQ(machine.text(3, 3, 2), "12") << "the margins are redrawn over the restored screen";
  EXPECT_EQ(machine.ch(1, 2), before.at(1, 2).ch);
}

TEST_F(HelpPage, PointerStaysHiddenAfterThePrintOptions) {
  // The real print options screen shows the pointer; on return the page must hide it again, and
  // must show it when the page itself closes.
  program.help_screens.links.print_options = [this] { printmenu::print_options(program); };
  machine.start([&] { show_help_page(program); });
  EXPECT_FALSE(machine.mouse().pointer_visible());
  machine.press("F2");
  machine.settle();
  EXPECT_TRUE(machine.mouse().pointer_visible()) << "the options screen shows it";
  machine.press("Esc");
  machine.settle();
  ASSERT_TRUE(page_shown());
  EXPECT_FALSE(machine.mouse().pointer_visible()) << "back on the page it is hidden again";
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_TRUE(machine.mouse().pointer_visible());
}

TEST_F(HelpPage, F10ShowsTheMouseHelpThenCloses) {
  // F10 opens the mouse key screen over the page, and closing it with Esc closes the page as well.
  machine.press("F10");
  machine.start([&] { show_help_page(program); });
  EXPECT_EQ(machine.text(10, 14, 10), "MOUSE-KEYS");
  EXPECT_TRUE(page_shown()) << "over the page";
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_TRUE(screen_restored());
}

TEST_F(HelpPage, AButtonClosesThePage) {
  // The click is queued, so show_help_page runs through to its end without start; any button
  // closes the page and the pointer is shown again.
  machine.click(12, 30);
  show_help_page(program);
  EXPECT_TRUE(screen_restored());
  EXPECT_TRUE(machine.mouse().pointer_visible());
}

TEST_F(HelpPage, SamplesFollowAChangedTodayColour) {
  // t picks today, and Down, Right, Enter store the cell at (2, 61): 16 + 1 = 0x11.
  keys({"t", "Down", "Right", "Enter", "Esc"});
  colour_setup(program);
  ASSERT_EQ(program.settings.attr_today, 0x11);
  machine.start([&] { show_help_page(program); });
  EXPECT_EQ(machine.text(1, 65, 11), "TODAY FILES");
  // The page's samples are drawn in the stored today colour, not the default.
  EXPECT_EQ(machine.attr(1, 65), 0x11);
  EXPECT_EQ(machine.attr(2, 77), 0x11);
  machine.press("Esc");
  machine.settle();
}

}  // namespace
}  // namespace lorvane::help
