/*
 * Drives quit_prompt on a fresh Program. Each case scripts keys, wheel or clicks beforehand and
 * then checks quit_answer, menu_bar_request and that the screen under the prompt is restored. The
 * answer is 'Y', 'N' or 0x1B for a decision, or 0 with menu_code::view or menu_code::help when the
 * prompt hands over to a neighbouring menu. The second test runs the prompt on the machine to look
 * at its box while it waits.
 */
#include "shell/quit_prompt.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/test_machine/test_machine.h"
#include "shell/program.h"
#include "ui/mouse.h"

namespace lorvane::shell {
namespace {

using platform::TestMachine;

// what names the case in the trace, script queues its input, and answer and request are the
// expected results.
struct QuitCase {
  const char* what;
  std::function<void(TestMachine&)> script;
  std::uint8_t answer;
  std::uint8_t request;
};

TEST(QuitPrompt, KeysAndClicksGiveTheirAnswers) {
  // The bar starts on Yes, and Down and Up wrap between Yes and No. Enter on No gives 0x1B, the
  // same as Esc.
  const QuitCase cases[] = {
      {"Y", [](TestMachine& m) { m.press("y"); }, 'Y', menu_code::quit},
      {"N", [](TestMachine& m) { m.press("N"); }, 'N', menu_code::quit},
      {"Esc", [](TestMachine& m) { m.press("Esc"); }, 0x1B, menu_code::quit},
      {"Enter on Yes", [](TestMachine& m) { m.press("Enter"); }, 'Y', menu_code::quit},
      {"Enter on No",
       [](TestMachine& m) {
         m.press("Down");
         m.press("Enter");
       },
       0x1B, menu_code::quit},
      {"Down from No wraps to Yes",
       [](TestMachine& m) {
         m.press("Down");
         m.press("Down");
         m.press("Enter");
       },
       'Y', menu_code::quit},
      {"Up from Yes wraps to No",
       [](TestMachine& m) {
         m.press("Up");
         m.press("Enter");
       },
       0x1B, menu_code::quit},
      {"other keys are ignored",
       [](TestMachine& m) {
         m.press("x");
         m.press("F1");
         m.press("y");
       },
       'Y', menu_code::quit},
      {"the wheel moves the bar",
       [](TestMachine& m) {
         m.wheel(1);
         m.press("Enter");
       },
       0x1B, menu_code::quit},
      {"Right walks to View", [](TestMachine& m) { m.press("Right"); }, 0, menu_code::view},
      {"Left walks to Help", [](TestMachine& m) { m.press("Left"); }, 0, menu_code::help},
      {"right button", [](TestMachine& m) { m.click(8, 60, 1); }, 'N', menu_code::quit},
      {"left click on Yes", [](TestMachine& m) { m.click(7, 65, 0); }, 'Y', menu_code::quit},
      {"left click elsewhere", [](TestMachine& m) { m.click(9, 65, 0); }, 0x1B, menu_code::quit},
      {"left click on the left edge", [](TestMachine& m) { m.click(8, 56, 0); }, 0,
       menu_code::help},
      {"clicks beside the box, where the pointer cannot go, do nothing",
       [](TestMachine& m) {
         m.click(7, 30, 0);
         m.click(3, 60, 1);
         m.press("n");
       },
       'N', menu_code::quit},
      {"left click on the right edge", [](TestMachine& m) { m.click(8, 79, 0); }, 0,
       menu_code::view},
  };
  for (const QuitCase& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine machine;
    Program program(machine);
    // Resets the kit's mouse state before scripting clicks.
    ui::mouse_reset(program.kit);
    // The snapshot is taken before the script, so the comparison covers the whole restored screen.
    const platform::Video before = machine.video();
    c.script(machine);
    quit_prompt(program);
    EXPECT_EQ(program.shell.quit_answer, c.answer);
    EXPECT_EQ(program.run.menu_bar_request, c.request);
    EXPECT_EQ(machine.video().cells(), before.cells()) << "the screen under the prompt is back";
  }
}

TEST(QuitPrompt, DrawsItsBoxUnderTheMenuItem) {
  TestMachine machine;
  Program program(machine);
  machine.press("Down");
  // Down is queued first, so the bar sits on No while the box is inspected.
  machine.start([&] { quit_prompt(program); });
  EXPECT_EQ(machine.text(5, 59, 13), "Quit Lorvane?");
  EXPECT_EQ(machine.text(7, 64, 5), "[Y]es");
  EXPECT_EQ(machine.text(9, 64, 4), "[N]o");
  // Row 4 keeps the menu item's frame: 0xBC at column 68, a blank at 69 and 0xBA at 79 above the
  // box.
  EXPECT_EQ(machine.ch(4, 68), 0xBC);
  EXPECT_EQ(machine.ch(4, 69), ' ');
  EXPECT_EQ(machine.ch(4, 79), 0xBA);
  EXPECT_EQ(machine.ch(11, 56), 0xC8);
  // The bar fills columns 57 to 78 of the No row. Column 79 is frame and keeps attr_normal.
  EXPECT_EQ(machine.attr(9, 57), program.settings.attr_highlight) << "the bar moved to No";
  EXPECT_EQ(machine.attr(9, 78), program.settings.attr_highlight);
  EXPECT_EQ(machine.attr(7, 57), program.run.menu_attr);
  EXPECT_EQ(machine.attr(9, 79), program.settings.attr_normal) << "the frame is not painted";
  machine.press("n");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

}  // namespace
}  // namespace lorvane::shell
