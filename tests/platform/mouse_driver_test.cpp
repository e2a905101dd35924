#include "platform/mouse_driver.h"

#include <gtest/gtest.h>

namespace lorvane::platform {
namespace {

TEST(MouseDriver, AbsentDriverAnswersNothing) {
  MouseDriver driver(false);
  EXPECT_FALSE(driver.reset());
  driver.press(0);
  EXPECT_EQ(driver.status().buttons, 0);
  EXPECT_EQ(driver.press_data(0).count, 0);
  EXPECT_FALSE(driver.pointer_visible());
}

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
  driver.move_to(80, 40);
  driver.press(1);
  driver.release(1);
  driver.press(1);
  EXPECT_EQ(driver.status().buttons, 2);
  const PressData data = driver.press_data(1);
  EXPECT_EQ(data.count, 2);
  EXPECT_EQ(data.x, 80);
  EXPECT_EQ(driver.press_data(1).count, 0);
  EXPECT_EQ(driver.press_data(0).count, 0);
}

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
