#pragma once
// The mouse: the kit's mouse state mirrors the driver's. Without a driver every operation returns
// at once and the state stays as it is.

#include <cstdint>

#include "ui/kit.h"

namespace lorvane::ui {

// Resets the driver: mouse_present and the button count.
void mouse_reset(Kit& kit);
// The text pointer from mouse_pointer: that character in that colour.
void mouse_set_pointer(Kit& kit);
void mouse_show(Kit& kit);
void mouse_hide(Kit& kit);
// Position and buttons now, swapped when mouse_reversed. The middle button means nothing.
void mouse_poll(Kit& kit);
// Wheel notches since the last call: positive towards the user (0 without a driver).
int mouse_wheel(Kit& kit);
// Which buttons were pressed since the last call, swapped when mouse_reversed.
void mouse_presses(Kit& kit);
// Waits until no button is down.
void mouse_wait_release(Kit& kit);
// Moves the pointer to (mouse_x, mouse_y).
void mouse_move_to(Kit& kit);
// Confines the pointer to the movement limits and puts it at (x_min + 8, y_min).
void mouse_set_limits(Kit& kit);
void mouse_set_limits(Kit& kit, std::uint16_t x_min, std::uint16_t x_max, std::uint16_t y_min,
                      std::uint16_t y_max);  // sets the limits first
// Columns 1-78, rows 3-24: the file screen and most menus.
void mouse_limits_list(Kit& kit);
// The list's limits and the pointer at row 5, column 13.
void mouse_start(Kit& kit);

// cursor_row/cursor_col from mouse_y/mouse_x (a value between multiples of 8 rounds up).
void pixel_to_cell(Kit& kit);
// mouse_y/mouse_x from cursor_row/cursor_col.
void cell_to_pixel(Kit& kit);

// The pause between steps of mouse-driven scrolling, by mouse_speed.
void scroll_delay(Kit& kit);
// The prompt for mouse_speed.
void ask_scroll_speed(Kit& kit);

}  // namespace lorvane::ui
