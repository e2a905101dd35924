/*
 * Checks MouseDriver, a model of a mouse driver working in cell units. The host feeds it moves,
 * presses, releases and wheel turns, and callers read back position, button state, counted presses
 * and wheel motion. A driver built with false answers nothing, and counts and wheel motion are
 * cleared by the query that returns them.
 */
#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

namespace lorvane::platform {
namespace {

TEST(MouseDriver, AbsentDriverAnswersNothing) {
  MouseDriver driver(false);
  EXPECT_FALSE(driver.reset());
  driver.press(0, 0, 0);
  EXPECT_EQ(driver.status().buttons, 0);
  EXPECT_EQ(driver.press_data(0).count, 0);
  EXPECT_FALSE(driver.pointer_visible());
}

// Inside the limits a position is rounded down to a multiple of 8, so x 107 gives 104 and y 45
// gives 40. Outside the limits it is clamped: x 700 becomes 624 and y 3 becomes 24.
TEST(MouseDriver, PositionsAreClampedIntoLimitsInCellUnits) {
  MouseDriver driver(true);
  ASSERT_TRUE(driver.reset());
  driver.set_x_limits(8, 624);
  driver.set_y_limits(24, 192);
  driver.move_to(700, 3);
  EXPECT_EQ(driver.status().x, 624);
  EXPECT_EQ(driver.status().y, 24);
  driver.move_to(107, 45);
  EXPECT_EQ(driver.status().x, 104);
  EXPECT_EQ(driver.status().y, 40);
}

TEST(MouseDriver, PressesAreCountedUntilQueried) {
  MouseDriver driver(true);
  driver.reset();
  driver.press(80, 40, 1);
  driver.release(1);
  driver.press(80, 40, 1);
  // buttons is a bit mask, so a held button 1 shows as 2.
  EXPECT_EQ(driver.status().buttons, 2);
  const PressData data = driver.press_data(1);
  EXPECT_EQ(data.count, 2);
  EXPECT_EQ(data.x, 80);
  EXPECT_EQ(driver.press_data(1).count, 0);
  EXPECT_EQ(driver.press_data(0).count, 0);
}

// With x limited to 8..624 in steps of 8, x 632 is column 79 and x 0 is column 0. Both lie outside
// the limits, so neither press is counted or held.
TEST(MouseDriver, APressWhereThePointerCannotGoIsNoPress) {
  MouseDriver driver(true);
  driver.reset();
  driver.set_x_limits(8, 624);
  driver.set_y_limits(24, 192);
  driver.press(632, 24, 0);  // column 79, beyond the limits
  EXPECT_EQ(driver.status().buttons, 0);
  EXPECT_EQ(driver.press_data(0).count, 0);
  EXPECT_EQ(driver.status().x, 624) << "the pointer still follows as far as it may";
  driver.press(0, 100, 1);  // column 0
  driver.press(80, 8, 1);   // row 1
  EXPECT_EQ(driver.press_data(1).count, 0);
  driver.press(624, 192, 0);  // the far corner inside
  EXPECT_EQ(driver.press_data(0).count, 1);
}

TEST(MouseDriver, WheelNotchesAddUpUntilQueried) {
  MouseDriver driver(true);
  driver.reset();
  driver.turn_wheel(1);
  driver.turn_wheel(1);
  driver.turn_wheel(-1);
  EXPECT_EQ(driver.wheel_motion(), 1);
  EXPECT_EQ(driver.wheel_motion(), 0);
  driver.turn_wheel(-3);
  driver.reset();
  EXPECT_EQ(driver.wheel_motion(), 0);
  MouseDriver absent(false);
  absent.turn_wheel(2);
  EXPECT_EQ(absent.wheel_motion(), 0);
}

// The pointer shows only when its counter is at zero. Reset leaves it one below, so every hide
// needs its own show before the pointer appears.
TEST(MouseDriver, HideCounterNests) {
  MouseDriver driver(true);
  driver.reset();
  EXPECT_FALSE(driver.pointer_visible());
  driver.show();
  EXPECT_TRUE(driver.pointer_visible());
  driver.hide();
  driver.hide();
  driver.show();
  EXPECT_FALSE(driver.pointer_visible());
  driver.show();
  EXPECT_TRUE(driver.pointer_visible());
  driver.show();  // the counter never rises above zero
  driver.hide();
  EXPECT_FALSE(driver.pointer_visible());
}

}  // namespace
}  // namespace lorvane::platform
