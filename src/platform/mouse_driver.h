#pragma once
// The mouse driver's model: pointer position in units of 8 per column and row, button state,
// presses since the last query, wheel notches since the last query (as the wheel extension of
// later drivers counts them), movement limits, a hide/show counter and the text pointer.
// The machine feeds it events; the program queries it as it would query the driver.

#include <array>
#include <cstdint>
#include <functional>

namespace lorvane::platform {

struct MouseStatus {
  int x = 0;
  int y = 0;
  std::uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

struct PressData {
  int count = 0;  // presses since the last query for this button
  int x = 0;      // position at the last press
  int y = 0;
};

class MouseDriver {
 public:
  // `pump` moves waiting input into the driver before each query; it may be empty.
  explicit MouseDriver(bool installed, std::function<void()> pump = {});

  // Service 00h: false when no driver is installed. Hides the pointer, centres it, opens limits.
  bool reset();
  int button_count() const { return 3; }
  bool installed() const { return installed_; }

  void show();  // 01h
  void hide();  // 02h
  bool pointer_visible() const { return installed_ && show_counter_ >= 0; }
  bool any_button_down() const { return buttons_ != 0; }
  MouseStatus status();                         // 03h
  void set_position(int x, int y);              // 04h
  PressData press_data(int button);             // 05h
  void set_x_limits(int minimum, int maximum);  // 07h
  void set_y_limits(int minimum, int maximum);  // 08h
  // Wheel notches since the last query: positive towards the user (down the text).
  int wheel_motion();
  // 0Ah with a software pointer: the pointer cell shows (cell AND screen_mask) XOR pointer_mask.
  void set_text_pointer(std::uint16_t screen_mask, std::uint16_t pointer_mask);
  std::uint16_t screen_mask() const { return screen_mask_; }
  std::uint16_t pointer_mask() const { return pointer_mask_; }

  // Pointer cell for drawing it over the screen.
  int pointer_row() const { return y_ / 8; }
  int pointer_col() const { return x_ / 8; }

  // Events from the machine, in driver units; positions are clamped into the limits.
  void move_to(int x, int y);
  // The pointer moves there and the button goes down, unless the place is outside the movement
  // limits: a terminal reports clicks anywhere, where the PC's pointer could never have gone, and
  // such a click is no click on the nearest edge.
  void press(int x, int y, int button);
  void release(int button);
  void turn_wheel(int notches);

 private:
  void clamp_position();

  bool installed_;
  std::function<void()> pump_;
  int x_ = 320;
  int y_ = 96;
  std::uint16_t buttons_ = 0;
  std::array<PressData, 3> presses_{};
  int wheel_ = 0;
  int x_min_ = 0, x_max_ = 639, y_min_ = 0, y_max_ = 199;
  int show_counter_ = -1;
  std::uint16_t screen_mask_ = 0x77FF;
  std::uint16_t pointer_mask_ = 0x7700;
};

}  // namespace lorvane::platform
