/*
 * Tests the mouse layer, where every fixture resets the mouse first and requires a driver to be
 * present. It covers button mapping, wheel notches, presses caught between polls, waiting for
 * release, limits and the pointer shape. It also covers pixel and cell conversion, a machine with
 * no driver, and scroll pacing. The scroll-speed prompt must leave every screen cell and the
 * cursor as it found them.
 */
#include "ui/mouse.h"

#include <array>
#include <chrono>

#include "ui/keyboard.h"
#include "ui/kit_fixture.h"
#include "ui/screen.h"

namespace lorvane::ui {
namespace {

using namespace std::chrono_literals;

class MouseTest : public KitTest {
 protected:
  void SetUp() override {
    mouse_reset(kit);
    ASSERT_EQ(kit.mouse.mouse_present, 1);
  }
};

TEST_F(MouseTest, ReversedButtonsSwap) {
  settings.mouse_reversed = 1;
  // Button 0 goes down at row 5, column 13 and, being reversed, reports as the right button. The
  // position comes back in pixels, eight per cell: 13 * 8 = 104 and 5 * 8 = 40.
  machine.mouse_down(5, 13, 0);
  machine.idle();
  mouse_poll(kit);
  EXPECT_EQ(kit.mouse.left_down, 0);
  EXPECT_EQ(kit.mouse.right_down, 1);
  EXPECT_EQ(kit.mouse.buttons_down, 1);
  EXPECT_EQ(kit.mouse.mouse_x, 104);
  EXPECT_EQ(kit.mouse.mouse_y, 40);
}

TEST_F(MouseTest, TheMiddleButtonCountsForNothing) {
  machine.mouse_down(5, 13, 2);
  machine.idle();
  mouse_poll(kit);
  EXPECT_EQ(kit.mouse.right_down, 0) << "the middle button alone is no right button";
  EXPECT_EQ(kit.mouse.buttons_down, 0);
  // While the middle button is still held, pressing button 1 reports right only, and left stays 0.
  machine.mouse_down(5, 13, 1);
  machine.idle();
  mouse_poll(kit);
  EXPECT_EQ(kit.mouse.left_down, 0);
  EXPECT_EQ(kit.mouse.right_down, 1) << "nor does it change what the right one means";
  EXPECT_EQ(kit.mouse.buttons_down, 1);
}

TEST_F(MouseTest, WheelNotchesReachTheKitOnce) {
  machine.wheel(2);
  machine.wheel(-1);
  machine.idle();
  machine.idle();
  // Notches of +2 and -1 net to 1, and reading clears the total, so the second call gets 0.
  EXPECT_EQ(mouse_wheel(kit), 1);
  EXPECT_EQ(mouse_wheel(kit), 0);
}

TEST_F(MouseTest, PressesSinceTheLastCallAreNotMissed) {
  machine.click(5, 13, 0);
  machine.idle();
  machine.idle();
  // The click is already over by now, so a poll sees no button down.
  mouse_poll(kit);
  EXPECT_EQ(kit.mouse.buttons_down, 0);
  // mouse_presses reports the left press made since its last call, and only once.
  mouse_presses(kit);
  EXPECT_EQ(kit.mouse.left_down, 1);
  EXPECT_EQ(kit.mouse.right_down, 0);
  EXPECT_EQ(kit.mouse.buttons_down, 1);
  mouse_presses(kit);
  EXPECT_EQ(kit.mouse.buttons_down, 0);
}

TEST_F(MouseTest, WaitReleaseWaitsForTheButtonToGoUp) {
  machine.hold(6, 6, 0, 30);
  machine.idle();
  mouse_wait_release(kit);
  EXPECT_EQ(kit.mouse.buttons_down, 0);
  // The button goes up only after at least 300 ms of machine time.
  EXPECT_GE(machine.elapsed(), 300ms);
}

TEST_F(MouseTest, LimitsConfineAndPlaceThePointer) {
  mouse_start(kit);
  EXPECT_EQ(machine.mouse().status().x, 104);
  EXPECT_EQ(machine.mouse().status().y, 40);
  // The pointer is confined to 448..632 across and 56..72 down. A later move to row 24, column 0,
  // which is (0, 192) in pixels, reads back clamped to x 448 and y 72.
  mouse_set_limits(kit, 448, 632, 56, 72);
  EXPECT_EQ(machine.mouse().status().x, 456);
  EXPECT_EQ(machine.mouse().status().y, 56);
  machine.mouse_move(24, 0);
  machine.idle();
  mouse_poll(kit);
  EXPECT_EQ(kit.mouse.mouse_x, 448);
  EXPECT_EQ(kit.mouse.mouse_y, 72);
  EXPECT_FALSE(machine.mouse().pointer_visible());  // hides and shows stay paired
}

TEST_F(MouseTest, PointerIsTheSettingsCharacterInItsColour) {
  mouse_set_pointer(kit);
  EXPECT_EQ(machine.mouse().screen_mask(), 0x0000);
  EXPECT_EQ(machine.mouse().pointer_mask(), 0x4E08);
}

TEST_F(MouseTest, PixelsAndCells) {
  struct Case {
    std::uint16_t x, y;
    std::uint8_t row, col;
  };
  // The expected cells fit dividing by 8 and rounding up: x 41 gives column 6 and y 9 gives row 2,
  // while exact multiples such as 104 give 13.
  for (const Case c :
       std::array<Case, 4>{{{104, 40, 5, 13}, {0, 0, 0, 0}, {41, 9, 2, 6}, {632, 192, 24, 79}}}) {
    kit.mouse.mouse_x = c.x;
    kit.mouse.mouse_y = c.y;
    pixel_to_cell(kit);
    EXPECT_EQ(kit.screen.cursor_row, c.row);
    EXPECT_EQ(kit.screen.cursor_col, c.col);
  }
  kit.screen.cursor_row = 7;
  kit.screen.cursor_col = 56;
  // Going back the other way each cell is 8 pixels, so row 7 gives y 56 and column 56 gives x 448.
  cell_to_pixel(kit);
  EXPECT_EQ(kit.mouse.mouse_y, 56);
  EXPECT_EQ(kit.mouse.mouse_x, 448);
}

TEST(MouseAbsent, NothingHappensWithoutADriver) {
  platform::TestMachineOptions options;
  options.mouse = false;
  platform::TestMachine machine(options);
  SettingsRecord settings = SettingsRecord::defaults();
  Kit kit(machine, settings);
  // Without a driver, mouse_present stays 0 and each later call must leave the kit's mouse fields
  // at zero.
  mouse_reset(kit);
  EXPECT_EQ(kit.mouse.mouse_present, 0);
  machine.mouse_down(5, 5, 1);
  machine.idle();
  mouse_poll(kit);
  mouse_presses(kit);
  mouse_wait_release(kit);
  mouse_start(kit);
  EXPECT_EQ(kit.mouse.buttons_down, 0);
  EXPECT_EQ(kit.mouse.right_down, 0);
  EXPECT_EQ(kit.mouse.x_min, 0);
}

// Scroll pacing keeps the order of the speeds: the fastest ones use short busy waits, all
// shorter than the one-hundredth delay that follows them.
TEST_F(MouseTest, ScrollDelayBySpeed) {
  struct Case {
    std::uint8_t speed;
    std::chrono::microseconds wait;
  };
  // Speed 100 gives no wait at all, and lower speeds wait longer, up to 200 ms at speed 0.
  const Case cases[] = {{100, 0us},    {96, 7000us},  {95, 8750us},
                        {94, 10000us}, {80, 40000us}, {0, 200000us}};
  for (const Case& c : cases) {
    settings.mouse_speed = c.speed;
    const auto before = machine.elapsed();
    scroll_delay(kit);
    EXPECT_EQ(machine.elapsed() - before, c.wait) << int(c.speed);
  }
}

class ScrollSpeedPrompt : public MouseTest {
 protected:
  void ask(const std::vector<std::string>& keys) {
    fill_screen_with_pattern();
    // The patterned screen is recorded so that expect_screen_back can prove the prompt restored
    // every cell.
    before_ = machine.video().cells();
    kit.screen.cursor_row = 22;
    kit.screen.cursor_col = 3;
    script(keys);
    ask_scroll_speed(kit);
  }
  void expect_screen_back() {
    EXPECT_EQ(machine.video().cells(), before_);
    EXPECT_EQ(kit.screen.cursor_row, 22);
    EXPECT_EQ(kit.screen.cursor_col, 3);
  }

  // 2000 cells, which is 25 rows of 80 columns.
  std::array<platform::Cell, 2000> before_{};
};

// The prompt as it stands while it waits: run it until the script is used up.
TEST_F(ScrollSpeedPrompt, LayoutWhileWaiting) {
  settings.mouse_speed = 7;
  // The script runs out while the prompt still waits for Enter, so InputExhausted escapes and the
  // screen stays as drawn.
  EXPECT_THROW(ask({"2", "5"}), platform::InputExhausted);
  EXPECT_EQ(machine.text(11, 25, 32), "Enter mouse scroll speed (0-100)");
  EXPECT_EQ(machine.text(14, 25, 11), "Set at:   7");
  // The two typed digits echo at row 12, column 33, followed by a blank.
  EXPECT_EQ(machine.text(12, 33, 3), "25 ");
  // The frame's corners sit at row 10, column 20 and row 15, column 60.
  EXPECT_EQ(machine.ch(10, 20), 0xC9);
  EXPECT_EQ(machine.ch(15, 60), 0xBC);
  EXPECT_EQ(machine.attr(11, 25), settings.attr_normal);
  EXPECT_TRUE(machine.video().cursor_visible());
}

TEST_F(ScrollSpeedPrompt, Answers) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::uint8_t speed;
    std::size_t warning_beeps;
  };
  // 250 is clamped to 100. "7A" fails with one warning beep and the question is asked again. Esc
  // and an empty entry both leave the speed at 80.
  const Case cases[] = {
      {"over the limit", {"2", "5", "0", "Enter"}, 100, 0},
      {"in range", {"4", "2", "Enter"}, 42, 0},
      {"not a number, asked again", {"7", "A", "Enter", "5", "Enter"}, 5, 1},
      {"esc keeps", {"3", "Esc"}, 80, 0},
      {"empty keeps", {"Enter"}, 80, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.mouse_speed = 80;
    const std::size_t beeps_before = machine.beeps().size();
    ask(c.keys);
    EXPECT_EQ(settings.mouse_speed, c.speed);
    EXPECT_EQ(machine.beeps().size() - beeps_before, c.warning_beeps);
    expect_screen_back();
  }
}

}  // namespace
}  // namespace lorvane::ui
