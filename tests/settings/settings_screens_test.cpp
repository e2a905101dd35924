/*
 * Tests the settings menu and the settings screen it opens. The tests cover labels and highlighted
 * key letters, the caution shown when the new copy date is turned on, the device list entered with
 * T, a colour change, bar movement and closing toward the neighbouring menus, clicks that act only
 * on key letters, the box mode sample, and the mouse pointer setup screen. The fixture's press,
 * type and click wrappers settle the machine after each input, so the screen can be read at once.
 * The constructor builds the file screen first.
 */
#include "settings/settings_screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "browser/browser_fixture.h"
#include "shell/program.h"

namespace lorvane::settings {
namespace {

class SettingsTest : public browser::BrowserTest {
 protected:
  SettingsTest() { rebuild(); }

  void start(std::function<void()> operation) {
    machine.start(std::move(operation));
    machine.settle();
  }
  void press(const char* name) {
    machine.press(name);
    machine.settle();
  }
  void type(const char* text) {
    machine.type(text);
    machine.settle();
  }
  void click(int row, int col, int button = 0) {
    machine.click(row, col, button);
    machine.settle();
  }
  void finish() {
    machine.settle();
    ASSERT_TRUE(machine.program_finished()) << machine.screen_dump();
  }
  // The settings screen opened from the settings menu.
  void open_screen() {
    // settings_menu opens with the bar on its Settings item, so Enter opens the settings screen.
    start([&] { settings_menu(p); });
    press("Enter");
  }
  // The new copy date state drawn at row 15, column 67.
  std::string copy_date_shown() const { return machine.text(15, 67, 5); }
};

TEST_F(SettingsTest, ScreenLabelsAndValues) {
  open_screen();
  EXPECT_EQ(machine.text(7, 3, 36), "DEFAULT SETTINGS  ::: [Esc] to leave");
  EXPECT_EQ(machine.text(9, 3, 16), "Box Characters :");
  EXPECT_EQ(machine.text(9, 20, 21), "IBM Box Graphics     ");
  EXPECT_EQ(machine.text(9, 54, 5), "Pmode");
  EXPECT_EQ(machine.text(9, 65, 3), "PM" + std::to_string(p.settings.print_mode));
  EXPECT_EQ(machine.text(11, 54, 6), "Header");
  EXPECT_EQ(machine.text(11, 64, 5), p.settings.header_off == 0 ? " ON  " : " OFF ");
  EXPECT_EQ(machine.text(13, 30, 9), "moUse ptr");
  EXPECT_EQ(machine.text(13, 54, 9), "T-printer");
  EXPECT_EQ(machine.text(13, 64, 7), "Lpt1   ");
  EXPECT_EQ(machine.text(15, 3, 13), "Printer Setup");
  EXPECT_EQ(machine.text(15, 30, 10), "snOw  OFF ");
  EXPECT_EQ(machine.text(15, 54, 18), "New copy date OFF ");
  EXPECT_EQ(machine.text(17, 3, 17), "single sheet Feed");
  EXPECT_EQ(machine.text(17, 30, 15), "R-control codes");
  EXPECT_EQ(machine.text(17, 54, 7), "Margins");
  EXPECT_EQ(machine.ch(9, 44), 0xDA);
  EXPECT_EQ(machine.ch(13, 48), 0xD9);
  // Each pair is the key letter of one item. For example, (13, 32) is the U of "moUse ptr" and
  // (15, 11) is the S of "Printer Setup".
  for (const auto& [row, col] : {std::pair{9, 3},
                                 {9, 54},
                                 {11, 3},
                                 {11, 54},
                                 {13, 3},
                                 {13, 32},
                                 {13, 54},
                                 {15, 11},
                                 {15, 32},
                                 {15, 54},
                                 {17, 16},
                                 {17, 30},
                                 {17, 54}}) {
    EXPECT_EQ(machine.attr(row, col), p.settings.attr_highlight) << row << ' ' << col;
  }
  // The first label carries the bar's attribute beside its highlighted key letter.
  EXPECT_EQ(machine.attr(9, 4), p.run.menu_attr);
  // The first Esc leaves the screen and the second leaves the menu. Leaving sets menu_bar_request
  // to the settings menu.
  press("Esc");
  press("Esc");
  finish();
  EXPECT_EQ(p.run.menu_bar_request, menu_code::set);
}

// answer replies to the caution; expected is the new_copy_date value it must leave.
struct CautionCase {
  const char* name;
  std::function<void(platform::TestMachine&)> answer;
  std::uint8_t expected;
};

class Caution : public SettingsTest, public ::testing::WithParamInterface<CautionCase> {};

TEST_P(Caution, Answer) {
  const CautionCase& c = GetParam();
  p.settings.new_copy_date = 0;
  start([&] { settings_screen(p); });
  type("n");
  // Turning the copy date on shows ON and the caution at once, before any answer.
  EXPECT_EQ(copy_date_shown(), " ON  ");
  EXPECT_EQ(machine.text(21, 22, 43), "CAUTION: unconventional setup. Press a key.");
  c.answer(machine);
  machine.settle();
  EXPECT_EQ(p.settings.new_copy_date, c.expected);
  EXPECT_EQ(copy_date_shown(), c.expected == 0 ? " OFF " : " ON  ");
  EXPECT_NE(machine.text(21, 22, 8), "CAUTION:");
  press("Esc");
  finish();
}

// N and the right button take the setting back off. Any other key or the left button keeps it.
// Every answer removes the caution line.
INSTANTIATE_TEST_SUITE_P(
    Cases, Caution,
    ::testing::Values(CautionCase{"N declines", [](auto& m) { m.type("n"); }, 0},
                      CautionCase{"the right button declines", [](auto& m) { m.click(12, 40, 1); },
                                  0},
                      CautionCase{"another key accepts", [](auto& m) { m.type("x"); }, 1},
                      CautionCase{"the left button accepts", [](auto& m) { m.click(12, 40); }, 1}));

// Turning the copy date off shows no caution.
TEST_F(SettingsTest, NewCopyDateOffWithoutNotice) {
  p.settings.new_copy_date = 1;
  start([&] { settings_screen(p); });
  type("n");
  EXPECT_EQ(p.settings.new_copy_date, 0);
  EXPECT_EQ(copy_date_shown(), " OFF ");
  press("Esc");
  finish();
}

class DeviceCycle : public SettingsTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(DeviceCycle, ShowsSpecForLongNames) {
  const std::string name = GetParam();
  // device_name[1] holds the length, the text starts at index 2, and a zero follows it.
  p.settings.device_name[1] = static_cast<std::uint8_t>(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    p.settings.device_name[2 + i] = static_cast<std::uint8_t>(name[i]);
  }
  p.settings.device_name[2 + name.size()] = 0;
  p.settings.device_choice = 0;
  start([&] { settings_screen(p); });
  // "PRINTERS" and "MYPRINTER.TXT" are longer than seven characters, so they show as "Spec"; "PRN"
  // shows as it is.
  const std::string shown = name.size() > 7 ? "Spec" : name;
  // T opens the device list on the device in use; the next entry is the old cycle's next device
  // (with no print queues the list is Lpt1, Lpt2 and the typed name).
  for (const std::string& expected : {std::string("Lpt2"), shown, std::string("Lpt1")}) {
    type("t");
    press("Down");
    press("Enter");
    // The device field is seven columns wide, padded with blanks.
    EXPECT_EQ(machine.text(13, 64, 7), expected + std::string(7 - expected.size(), ' '));
  }
  press("Esc");
  finish();
}

INSTANTIATE_TEST_SUITE_P(Names, DeviceCycle, ::testing::Values("PRN", "PRINTERS", "MYPRINTER.TXT"));

TEST_F(SettingsTest, ColourChangeClosesTheMenu) {
  open_screen();
  press("c");
  // Storing an attribute sets refresh_request, and the settings menu still closes toward itself.
  press("Enter");  // stores an attribute: a colour change
  press("Esc");    // leaves the colour screen
  press("Esc");    // leaves the settings screen
  finish();
  EXPECT_TRUE(p.run.refresh_request);
  EXPECT_EQ(p.run.menu_bar_request, menu_code::set);
}

TEST_F(SettingsTest, MenuBarWrapsAndWalks) {
  start([&] { settings_menu(p); });
  const std::uint8_t highlight = p.settings.attr_highlight;
  EXPECT_EQ(machine.text(6, 55, 11), "[S]ettings ");
  EXPECT_EQ(machine.text(8, 55, 11), "[Esc] Abort");
  EXPECT_EQ(machine.attr(6, 60), highlight);
  // Up from Settings wraps to Abort on row 8, and Down wraps back. Enter on Abort closes with no
  // refresh request.
  press("Up");
  EXPECT_EQ(machine.attr(8, 60), highlight);
  EXPECT_NE(machine.attr(6, 60), highlight);
  press("Down");
  EXPECT_EQ(machine.attr(6, 60), highlight);
  EXPECT_NE(machine.attr(8, 60), highlight);
  press("Down");
  press("Enter");  // the abort item
  finish();
  EXPECT_EQ(p.run.menu_bar_request, menu_code::set);
  EXPECT_FALSE(p.run.refresh_request);
}

struct WalkCase {
  const char* name;
  std::function<void(platform::TestMachine&)> act;
  std::uint8_t request;
};

class MenuClose : public SettingsTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(MenuClose, NamesTheNeighbour) {
  start([&] { settings_menu(p); });
  GetParam().act(machine);
  finish();
  EXPECT_EQ(p.run.menu_bar_request, GetParam().request);
}

// Left and a click at column 50 name the dir menu. Right and a click at column 70 name the help
// menu. The right button stays on the settings menu.
INSTANTIATE_TEST_SUITE_P(
    Cases, MenuClose,
    ::testing::Values(WalkCase{"Left", [](auto& m) { m.press("Left"); }, menu_code::dir},
                      WalkCase{"Right", [](auto& m) { m.press("Right"); }, menu_code::help},
                      WalkCase{"left edge", [](auto& m) { m.click(6, 50); }, menu_code::dir},
                      WalkCase{"right edge", [](auto& m) { m.click(6, 70); }, menu_code::help},
                      WalkCase{"right button", [](auto& m) { m.click(6, 60, 1); },
                               menu_code::set}));

TEST_F(SettingsTest, ClicksActOnlyOnKeyLetters) {
  const std::uint8_t header = p.settings.header_off;
  start([&] { settings_screen(p); });
  // Column 54 is the H of "Header" and 55 is not, so only the second click flips header_off. The R
  // of "R-control codes" works the same way. The codes field reads OFF when redirect_codes_off is
  // 1.
  click(11, 55);  // the 'e' of "Header"
  EXPECT_EQ(p.settings.header_off, header);
  click(11, 54);
  EXPECT_NE(p.settings.header_off, header);
  EXPECT_EQ(machine.text(11, 64, 5), p.settings.header_off == 0 ? " ON  " : " OFF ");
  const std::uint8_t codes_off = p.settings.redirect_codes_off;
  click(17, 31);  // beside the 'R'
  EXPECT_EQ(p.settings.redirect_codes_off, codes_off);
  click(17, 30);
  EXPECT_NE(p.settings.redirect_codes_off, codes_off);
  EXPECT_EQ(machine.text(17, 45, 5), p.settings.redirect_codes_off == 1 ? " OFF " : " ON  ");
  // A click on "Esc" in the title closes the screen.
  click(7, 27);  // "Esc"
  finish();
}

TEST_F(SettingsTest, BoxModeSwitchesTheSample) {
  start([&] { settings_screen(p); });
  // b switches to the user-defined sample drawn with ASCII characters. A second b restores the IBM
  // box corner at (9, 44) and blanks row 15.
  type("b");
  EXPECT_EQ(machine.text(9, 20, 21), "User Defined Graphics");
  EXPECT_EQ(machine.text(9, 44, 5), "+-+-+");
  EXPECT_EQ(machine.text(15, 44, 5), "#####");
  type("b");
  EXPECT_EQ(machine.ch(9, 44), 0xDA);
  EXPECT_EQ(machine.text(15, 44, 5), "     ");
  press("Esc");
  finish();
}

TEST_F(SettingsTest, PointerSetup) {
  const std::string list_row = machine.text(5, 0, 80);
  start([&] { mouse_pointer_setup(p); });
  EXPECT_EQ(machine.text(2, 2, 18), "Set mouse pointer.");
  EXPECT_EQ(machine.text(2, 50, 4), "EXIT");
  EXPECT_EQ(machine.text(6, 2, 15), "MOUSE POINTER >");
  // The character grid places code c at row 8 + c / 16 and column 2 * (c % 16), so 'A' sits at
  // (12, 2).
  EXPECT_EQ(machine.ch(8 + 'A' / 16, 2 * ('A' % 16)), 'A');
  EXPECT_EQ(machine.attr(16, 75), 0xFF);
  // A click at (1, 60) stores 0x00 in mouse_pointer[0], and the sample at (6, 20) takes that as
  // its attribute.
  click(1, 60);
  EXPECT_EQ(p.settings.mouse_pointer[0], 0x00);
  EXPECT_EQ(machine.attr(6, 20), 0x00);
  click(8 + 'A' / 16, 2 * ('A' % 16));
  EXPECT_EQ(p.settings.mouse_pointer[1], 'A');
  EXPECT_EQ(machine.ch(6, 20), 'A');
  // Column 1 lies between the characters at columns 0 and 2, so the click stores a blank. A click
  // on row 0 changes neither byte.
  click(8, 1);  // between two characters: a blank
  EXPECT_EQ(p.settings.mouse_pointer[1], ' ');
  click(0, 40);  // nothing there
  EXPECT_EQ(p.settings.mouse_pointer[1], ' ');
  EXPECT_EQ(p.settings.mouse_pointer[0], 0x00);
  // EXIT closes the setup and the file screen is drawn again.
  click(2, 51);  // EXIT
  finish();
  EXPECT_EQ(machine.text(5, 0, 80), list_row) << "the file screen is back";
}

}  // namespace
}  // namespace lorvane::settings
