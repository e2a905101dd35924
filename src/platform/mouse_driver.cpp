/*
 * Keeps the state of a DOS mouse driver: position, limits, buttons, press counts, wheel and text
 * pointer masks. The machine feeds it through move_to, press, release and turn_wheel. The program
 * reads it through status, press_data and wheel_motion, each of which pumps input first. Calls
 * that read state answer empty when no driver is installed.
 */
#include "platform/mouse_driver.h"

#include <algorithm>
#include <utility>

namespace lorvane::platform {

MouseDriver::MouseDriver(bool installed, std::function<void()> pump)
    : installed_(installed), pump_(std::move(pump)) {}

bool MouseDriver::reset() {
  if (!installed_) return false;
  x_min_ = 0, x_max_ = 639, y_min_ = 0, y_max_ = 199;
  x_ = 320;
  y_ = 96;
  show_counter_ = -1;
  presses_ = {};
  wheel_ = 0;
  screen_mask_ = 0x77FF;
  pointer_mask_ = 0x7700;
  return true;
}

void MouseDriver::show() {
  // The counter starts at -1 after reset. One show brings it to 0, and show never raises it past
  // 0, while each hide lowers it by one, so two hides need two shows to bring it back.
  if (installed_ && show_counter_ < 0) ++show_counter_;
}

void MouseDriver::hide() {
  if (installed_) --show_counter_;
}

MouseStatus MouseDriver::status() {
  if (!installed_) return {};
  if (pump_) pump_();
  return {x_, y_, buttons_};
}

void MouseDriver::set_position(int x, int y) {
  if (!installed_) return;
  x_ = x;
  y_ = y;
  clamp_position();
}

PressData MouseDriver::press_data(int button) {
  if (!installed_ || button < 0 || button > 2) return {};
  if (pump_) pump_();
  const PressData data = presses_[static_cast<std::size_t>(button)];
  // Only the count is cleared; the last press position stays until the next press.
  presses_[static_cast<std::size_t>(button)].count = 0;
  return data;
}

void MouseDriver::set_x_limits(int minimum, int maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  x_min_ = minimum;
  x_max_ = maximum;
  clamp_position();
}

void MouseDriver::set_y_limits(int minimum, int maximum) {
  if (minimum > maximum) std::swap(minimum, maximum);
  y_min_ = minimum;
  y_max_ = maximum;
  clamp_position();
}

void MouseDriver::set_text_pointer(std::uint16_t screen_mask, std::uint16_t pointer_mask) {
  screen_mask_ = screen_mask;
  pointer_mask_ = pointer_mask;
}

void MouseDriver::move_to(int x, int y) {
  x_ = x;
  y_ = y;
  clamp_position();
}

int MouseDriver::wheel_motion() {
  if (!installed_) return 0;
  if (pump_) pump_();
  return std::exchange(wheel_, 0);
}

void MouseDriver::press(int x, int y, int button) {
  move_to(x, y);
  if (button < 0 || button > 2) return;
  // A press outside the limits still moves the pointer, clamped to the limits, but sets no button
  // and counts no press.
  if (x < x_min_ || x > x_max_ || y < y_min_ || y > y_max_) return;
  buttons_ = static_cast<std::uint16_t>(buttons_ | 1u << button);
  PressData& data = presses_[static_cast<std::size_t>(button)];
  ++data.count;
  data.x = x_;
  data.y = y_;
}

void MouseDriver::release(int button) {
  if (button < 0 || button > 2) return;
  buttons_ = static_cast<std::uint16_t>(buttons_ & ~(1u << button));
}

void MouseDriver::turn_wheel(int notches) {
  wheel_ = std::clamp(wheel_ + notches, -1000, 1000);
}

void MouseDriver::clamp_position() {
  // Text mode reports whole cells: positions are multiples of 8.
  x_ = std::clamp(x_, x_min_, x_max_) & ~7;
  y_ = std::clamp(y_, y_min_, y_max_) & ~7;
}

}  // namespace lorvane::platform
