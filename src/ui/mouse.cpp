/*
 * Mirrors the mouse driver into the kit's MouseState and puts it to use on the text screen. Every
 * driver call waits on mouse_present, which mouse_reset sets; without a driver those operations
 * return and leave the state alone. Button readings pass through set_buttons, which applies
 * mouse_reversed. Positions stay in driver units, eight to a cell, converted by pixel_to_cell and
 * cell_to_pixel. scroll_delay and the speed prompt work on the mouse_speed setting.
 */
#include "ui/mouse.h"

#include <chrono>
#include <utility>

#include "ui/keyboard.h"
#include "ui/screen.h"

namespace lorvane::ui {

namespace {

// The length of one turn of the short busy-wait at the fastest speeds, chosen so that the
// longest of them (35000 turns) stays shorter than the one-hundredth delay of the next speed.
constexpr std::chrono::nanoseconds busy_turn{250};

bool present(const Kit& kit) {
  return kit.mouse.mouse_present != 0;
}

// Swaps first when mouse_reversed, so left_down is the button acting as left; buttons_down runs
// 0-2.
void set_buttons(Kit& kit, std::uint16_t left, std::uint16_t right) {
  if (kit.settings.mouse_reversed != 0) std::swap(left, right);
  kit.mouse.left_down = left;
  kit.mouse.right_down = right;
  kit.mouse.buttons_down = static_cast<std::uint16_t>(left + right);
}

// Counts 8-unit steps, rounding up: 0 gives 0, 1-8 give 1, 104 gives 13, 105 gives 14.
std::uint8_t cells_of(std::uint16_t pixels) {
  std::uint8_t cells = 0;
  for (int rest = pixels; rest > 0; rest -= 8) ++cells;
  return cells;
}

// 0-999 in three cells, leading zeros blank, 0 as a single 0 in the units cell.
void put_three_digits(Kit& kit, int value, unsigned offset) {
  // 5 shows as two blanks and 5; 42 shows as a blank, 4 and 2.
  offset = put_cell(kit, value >= 100 ? static_cast<std::uint8_t>('0' + value / 100) : ' ', offset);
  offset =
      put_cell(kit, value >= 10 ? static_cast<std::uint8_t>('0' + value / 10 % 10) : ' ', offset);
  put_cell(kit, static_cast<std::uint8_t>('0' + value % 10), offset);
}

}  // namespace

void mouse_reset(Kit& kit) {
  const bool answered = kit.machine.mouse().reset();
  kit.mouse.mouse_present = answered ? 1 : 0;
  if (answered)
    kit.mouse.button_count = static_cast<std::uint16_t>(kit.machine.mouse().button_count());
}

void mouse_set_pointer(Kit& kit) {
  if (!present(kit)) return;
  // mouse_pointer[0] becomes the high byte and mouse_pointer[1] the low byte of the second mask.
  const auto pointer_mask = static_cast<std::uint16_t>(kit.settings.mouse_pointer[0] << 8 |
                                                       kit.settings.mouse_pointer[1]);
  kit.machine.mouse().set_text_pointer(0x0000, pointer_mask);
}

void mouse_show(Kit& kit) {
  if (present(kit)) kit.machine.mouse().show();
}

void mouse_hide(Kit& kit) {
  if (present(kit)) kit.machine.mouse().hide();
}

void mouse_poll(Kit& kit) {
  if (!present(kit)) return;
  const platform::MouseStatus status = kit.machine.mouse().status();
  kit.mouse.mouse_x = static_cast<std::uint16_t>(status.x);
  kit.mouse.mouse_y = static_cast<std::uint16_t>(status.y);
  // Only the right button's own bit: the middle one held with it or alone does nothing.
  set_buttons(kit, status.buttons & 1, static_cast<std::uint16_t>(status.buttons >> 1 & 1));
}

int mouse_wheel(Kit& kit) {
  return present(kit) ? kit.machine.mouse().wheel_motion() : 0;
}

void mouse_presses(Kit& kit) {
  if (!present(kit)) return;
  // A button counts as pressed when the driver reports at least one press for it.
  const bool left = kit.machine.mouse().press_data(0).count > 0;
  const bool right = kit.machine.mouse().press_data(1).count > 0;
  set_buttons(kit, left ? 1 : 0, right ? 1 : 0);
}

void mouse_wait_release(Kit& kit) {
  if (!present(kit)) return;
  for (;;) {
    mouse_poll(kit);
    if (kit.mouse.buttons_down == 0) break;
    kit.machine.idle();
  }
  kit.mouse.buttons_down = 0;
}

void mouse_move_to(Kit& kit) {
  if (!present(kit)) return;
  mouse_hide(kit);
  kit.machine.mouse().set_position(kit.mouse.mouse_x, kit.mouse.mouse_y);
  mouse_show(kit);
}

void mouse_set_limits(Kit& kit) {
  if (!present(kit)) return;
  platform::MouseDriver& driver = kit.machine.mouse();
  mouse_hide(kit);
  driver.set_x_limits(kit.mouse.x_min, kit.mouse.x_max);
  driver.set_y_limits(kit.mouse.y_min, kit.mouse.y_max);
  // With the list limits the pointer starts at 16, 24: column 2, row 3.
  driver.set_position(kit.mouse.x_min + 8, kit.mouse.y_min);
  mouse_show(kit);
}

void mouse_set_limits(Kit& kit, std::uint16_t x_min, std::uint16_t x_max, std::uint16_t y_min,
                      std::uint16_t y_max) {
  if (!present(kit)) return;
  kit.mouse.x_min = x_min;
  kit.mouse.x_max = x_max;
  kit.mouse.y_min = y_min;
  kit.mouse.y_max = y_max;
  mouse_set_limits(kit);
}

void mouse_limits_list(Kit& kit) {
  mouse_set_limits(kit, 8, 624, 24, 192);
}

void mouse_start(Kit& kit) {
  if (!present(kit)) return;
  mouse_limits_list(kit);
  // 104, 40 is column 13, row 5.
  kit.mouse.mouse_x = 104;
  kit.mouse.mouse_y = 40;
  mouse_move_to(kit);
}

void pixel_to_cell(Kit& kit) {
  kit.screen.cursor_row = cells_of(kit.mouse.mouse_y);
  kit.screen.cursor_col = cells_of(kit.mouse.mouse_x);
}

void cell_to_pixel(Kit& kit) {
  kit.mouse.mouse_y = static_cast<std::uint16_t>(kit.screen.cursor_row * 8);
  kit.mouse.mouse_x = static_cast<std::uint16_t>(kit.screen.cursor_col * 8);
}

void scroll_delay(Kit& kit) {
  const int speed = kit.settings.mouse_speed;
  // Speed 100 or more: no pause.
  if (speed >= 100) return;
  const int d = 100 - speed;
  // Differences 1-5 wait d * 7000 turns, 1.75 ms to 8.75 ms; from 6 on, d / 5 hundredths: 6-9 give
  // 10 ms, 100 gives 200 ms. The delay call also leaves delay_hundredths changed.
  if (d <= 5) {
    kit.machine.sleep(std::chrono::duration_cast<std::chrono::microseconds>(d * 7000 * busy_turn));
  } else {
    delay(kit, static_cast<std::uint16_t>(d / 5));
  }
}

void ask_scroll_speed(Kit& kit) {
  CursorKeeper keep_cursor(kit);
  ScreenState& s = kit.screen;
  s.text_attr = kit.settings.attr_normal;
  // save_window keeps what was under rows 10-15, columns 20-60 and blanks them in attr_normal
  // before the frame goes on.
  set_window(s, 10, 20, 15, 60);
  save_window(kit);
  draw_frame(kit);

  mouse_hide(kit);
  // Row 14, column 33, behind the "Set at:" label; written with the pointer hidden.
  put_three_digits(kit, kit.settings.mouse_speed, 14 * 160 + 33 * 2);
  // Line breaks in the prompt return to column 25, so "Set at:" lands on row 14.
  s.win_left = 25;
  put_text_at(kit, 11, 25, "Enter mouse scroll speed (0-100)\r\r\rSet at:", s.text_attr);
  mouse_show(kit);

  // An abandoned or empty entry keeps the old speed; larger numbers are clamped to 100.
  if (const auto speed = enter_number(kit, 12, 33, 3, 100)) {
    kit.settings.mouse_speed = static_cast<std::uint8_t>(*speed);
  }
  restore_window(kit);
}

}  // namespace lorvane::ui
