/*
 * Checks title_screen: the version at row 1, the shaded background, the frames, " Press a key "
 * and where the cursor is parked. It waits for a key only when title_pause is 1. Other values, or
 * a mouse button already pressed, let it return at once, which the tests show by calling it
 * directly, where a wait would throw.
 */
#include "shell/title_screen.h"

#include <gtest/gtest.h>

#include "platform/test_machine/test_machine.h"
#include "shell/program.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::shell {
namespace {

using platform::TestMachine;

TEST(TitleScreen, WaitsForAKeyWhenTitlePauseIsOne) {
  TestMachine machine;
  Program program(machine);
  // Detects the video adapter first so the colour case with shading is drawn.
  ui::detect_video(program.kit);
  machine.start([&] { title_screen(program); });
  EXPECT_FALSE(machine.program_finished());
  EXPECT_EQ(machine.text(1, 59, 4), "V6.6");
  EXPECT_EQ(machine.text(22, 55, 13), " Press a key ");
  EXPECT_EQ(machine.attr(22, 55), program.settings.attr_cursor);
  // Colour mode fills the background with the shade characters 0xB0 to 0xB2 in attr_highlight.
  EXPECT_EQ(machine.text(0, 0, 4), "\xB0\xB1\xB2\xB0");
  EXPECT_EQ(machine.attr(0, 0), program.settings.attr_highlight);
  EXPECT_EQ(machine.ch(2, 3), 0xC9);
  EXPECT_EQ(machine.ch(19, 50), 0xBC);
  EXPECT_EQ(machine.ch(0, 57), 0xC9);
  EXPECT_EQ(machine.attr(0, 57), program.settings.attr_normal);
  EXPECT_EQ(machine.ch(24, 46), 0xBC);
  // The cursor is parked at row 24, column 74.
  EXPECT_EQ(machine.video().cursor_row(), 24);
  EXPECT_EQ(machine.video().cursor_col(), 74);
  machine.press("Space");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

TEST(TitleScreen, OtherPauseValuesDoNotWait) {
  TestMachine machine;
  Program program(machine);
  program.settings.title_pause = 2;
  title_screen(program);  // would throw if it waited
  EXPECT_EQ(machine.text(1, 59, 4), "V6.6");
}

TEST(TitleScreen, AButtonPressedDuringStartUpLetsItPass) {
  TestMachine machine;
  Program program(machine);
  ui::mouse_reset(program.kit);
  // The press and release happen before the call, so the screen returns without waiting for a key.
  machine.mouse().press(320, 96, 0);
  machine.mouse().release(0);
  title_screen(program);  // would throw if it waited
  EXPECT_EQ(machine.text(22, 55, 13), " Press a key ");
}

TEST(TitleScreen, MonochromeHasNoShading) {
  platform::TestMachineOptions options;
  options.colour = false;
  TestMachine machine(options);
  Program program(machine);
  // 0xFF is neither 1 nor a waiting value, so the call returns. A space at row 0, column 0 shows
  // no shading.
  program.settings.title_pause = 0xFF;
  ui::detect_video(program.kit);
  title_screen(program);
  EXPECT_EQ(machine.ch(0, 0), ' ');
}

}  // namespace
}  // namespace lorvane::shell
