#pragma once
// The screen, keyboard and mouse kit: the shared screen, keyboard and mouse state of the program
// and the machine and settings they work on. Every operation of the kit is a free function taking
// the kit (or just the state it needs); see screen.h, keyboard.h and mouse.h.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/keys.h"
#include "platform/machine.h"
#include "ui/settings_record.h"

namespace lorvane::ui {

inline constexpr std::size_t save_stack_size = 8800;

// The screen state all screens share.
struct ScreenState {
  std::uint8_t cursor_row = 0;  // treated as signed by set_cursor
  std::uint8_t cursor_col = 0;
  std::uint8_t text_attr = 0x07;  // high nibble background (bit 7 blink), low nibble foreground
  // The window rectangle, inclusive; win_left is also where a line break returns.
  std::uint8_t win_top = 0;
  std::uint8_t win_left = 0;
  std::uint8_t win_bottom = 24;
  std::uint8_t win_right = 79;
  bool transparent_spaces = false;  // put_text leaves the cells under spaces as they are
  std::uint16_t video_segment = 0xB800;
  std::uint16_t crt_status_port = 0x3DA;
  // Saved regions one after the other: top, left, bottom, right, the position of the next block
  // (16-bit little-endian; 0 marks the free end), then the cells row by row.
  std::array<std::uint8_t, save_stack_size> save_stack{};
  std::uint8_t remembered_attr = 0x07;  // set by remember_cell_attr
};

inline constexpr std::uint8_t beep_normal = 1;
inline constexpr std::uint8_t beep_warning = 2;

struct KeyboardState {
  bool key_waiting = false;              // set by key_ready and wait_key
  std::uint8_t pending_key = 0;          // a character handed to the next input_line; 0 = none
  std::uint8_t beep_kind = beep_normal;  // 2 = warning beep, anything else the normal one
  std::uint16_t delay_hundredths = 0;    // used by delay and by each tone of a beep
  // Results of the last input_line besides its record: the count (0xFF when abandoned) and the
  // record positions of the first character and of the last accepted one (the first character's
  // position when nothing was typed).
  std::uint8_t input_count = 0;
  std::size_t input_start = 2;
  std::size_t input_last = 2;
  // While above 0 (see WheelArrows), the wheel's notches arrive as Up and Down keys.
  int wheel_arrows = 0;
  int wheel_notches = 0;  // not yet delivered: positive towards the user
};

// The mouse as the program last saw it, in driver units (8 per column and row).
struct MouseState {
  std::uint16_t mouse_present = 0;
  std::uint16_t button_count = 0;
  std::uint16_t mouse_x = 0;
  std::uint16_t mouse_y = 0;
  std::uint16_t left_down = 0;     // after the button swap
  std::uint16_t right_down = 0;    // the right button's bit with any middle-button bit above it
  std::uint16_t buttons_down = 0;  // left_down + right_down
  // Movement limits for mouse_set_limits.
  std::uint16_t x_min = 0;
  std::uint16_t x_max = 639;
  std::uint16_t y_min = 0;
  std::uint16_t y_max = 199;
};

struct Kit {
  Kit(platform::Machine& machine_in, SettingsRecord& settings_in)
      : machine(machine_in), settings(settings_in) {}

  platform::Machine& machine;
  SettingsRecord& settings;
  ScreenState screen;
  KeyboardState keys;
  MouseState mouse;
};

}  // namespace lorvane::ui
