/*
 * Tests the small View menu. Each case queues its keys or clicks before view_menu runs, then
 * checks the request left in menu_bar_request and that the screen and pointer are back as before.
 * A second test runs the menu inside the machine, so its box can be examined while it is up.
 */
#include <functional>

#include "viewer/viewer_fixture.h"

namespace lorvane::viewer {
namespace {

using platform::TestMachine;
namespace code = lorvane::menu_code;

// One case: script queues the input, and request is the menu_code value the menu must leave.
struct MenuCase {
  const char* what;
  std::function<void(TestMachine&)> script;
  std::uint8_t request;
};

TEST(ViewMenu, KeysAndClicksGiveTheirRequests) {
  // Enter or V on View file and a click on it give view_now. Esc, Enter on Abort, button index 1
  // and ignored keys give view. Left and a click at column 15 give quit; Right and a click at
  // column 32 give print.
  const MenuCase cases[] = {
      {"Enter on View file", [](TestMachine& m) { m.press("Enter"); }, code::view_now},
      {"v", [](TestMachine& m) { m.press("v"); }, code::view_now},
      {"V from the Abort item",
       [](TestMachine& m) {
         m.press("Down");
         m.press("V");
       },
       code::view_now},
      {"Enter on Abort",
       [](TestMachine& m) {
         m.press("Down");
         m.press("Enter");
       },
       code::view},
      {"Up also moves to the other item",
       [](TestMachine& m) {
         m.press("Up");
         m.press("Up");
         m.press("Enter");
       },
       code::view_now},
      {"the wheel moves the bar",
       [](TestMachine& m) {
         m.wheel(1);
         m.press("Enter");
       },
       code::view},
      {"Esc", [](TestMachine& m) { m.press("Esc"); }, code::view},
      {"other keys are ignored",
       [](TestMachine& m) {
         m.press("x");
         m.press("F1");
         m.press("Esc");
       },
       code::view},
      {"Left walks to the quit prompt", [](TestMachine& m) { m.press("Left"); }, code::quit},
      {"Right walks to the print menu", [](TestMachine& m) { m.press("Right"); }, code::print},
      {"click on View file", [](TestMachine& m) { m.click(6, 20); }, code::view_now},
      {"click on Abort", [](TestMachine& m) { m.click(8, 20); }, code::view},
      {"click on the left edge", [](TestMachine& m) { m.click(7, 15); }, code::quit},
      {"click on the right edge", [](TestMachine& m) { m.click(7, 32); }, code::print},
      {"right button", [](TestMachine& m) { m.click(6, 20, 1); }, code::view},
  };
  for (const MenuCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewerRig rig;
    rig.p.run.menu_bar_request = code::none;
    // The pointer is set before the menu opens and must be at column 25, row 12 again after it
    // closes.
    rig.machine.mouse().set_position(200, 100);
    const platform::Video before = rig.machine.video();
    c.script(rig.machine);
    view_menu(rig.p);
    EXPECT_EQ(rig.p.run.menu_bar_request, c.request);
    EXPECT_EQ(rig.machine.video().cells(), before.cells()) << "the screen under the menu is back";
    EXPECT_EQ(rig.machine.mouse().pointer_col(), 25) << "the pointer is back";
    EXPECT_EQ(rig.machine.mouse().pointer_row(), 12);
  }
}

TEST_F(ViewerTest, MenuDrawsItsBoxUnderTheViewLabel) {
  // Down is queued first, so the bar is on Abort while the box is examined.
  machine.press("Down");
  machine.start([&] { view_menu(p); });
  // While the menu is still open, menu_bar_request already reads view.
  EXPECT_EQ(p.run.menu_bar_request, code::view) << "the menu is open";
  EXPECT_EQ(machine.text(6, 17, 11), "[V]iew file");
  EXPECT_EQ(machine.text(8, 17, 12), "[Esc]  Abort");
  EXPECT_EQ(machine.ch(4, 15), 0xBA);
  EXPECT_EQ(machine.text(4, 16, 7), "       ");
  EXPECT_EQ(machine.ch(4, 23), 0xC8);
  EXPECT_EQ(machine.ch(4, 32), 0xBB);
  EXPECT_EQ(machine.ch(10, 15), 0xC8);
  EXPECT_EQ(machine.attr(8, 16), p.settings.attr_highlight) << "the bar moved to Abort";
  EXPECT_EQ(machine.attr(8, 31), p.settings.attr_highlight);
  // The highlight covers columns 16 to 31; the frame at column 32 keeps attr_normal.
  EXPECT_EQ(machine.attr(8, 32), p.settings.attr_normal) << "the frame is not painted";
  EXPECT_EQ(machine.attr(6, 16), p.run.menu_attr);
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

}  // namespace
}  // namespace lorvane::viewer
