// The View pull-down under the menu bar's View label.

#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "viewer/context.h"
#include "viewer/viewer.h"

namespace lorvane::viewer {

namespace {

// The arrow keys move the highlight between these two rows; they match the two lines of the menu
// text put from row 6.
constexpr int view_row = 6;
constexpr int abort_row = 8;
constexpr std::uint16_t left_edge_x = 120;
constexpr std::uint16_t right_edge_x = 256;
constexpr std::uint16_t view_row_y = 48;
constexpr std::uint8_t escape = 0x1B;

}  // namespace

void view_menu(Context& p) {
  ui::Kit& kit = p.kit;
  const SettingsRecord& settings = p.settings;
  std::uint8_t& request = p.run.menu_bar_request;
  const std::uint8_t menu_attr = p.run.menu_attr;
  ui::CursorKeeper cursor(kit);
  ui::mouse_poll(kit);
  const std::uint16_t pointer_x = kit.mouse.mouse_x;
  const std::uint16_t pointer_y = kit.mouse.mouse_y;
  // Set before anything else, so that every way out without a choice (Esc, right click, Enter on
  // Abort) leaves it as view, which means cancelled.
  request = menu_code::view;

  ui::ScreenState& s = kit.screen;
  ui::set_window(s, 4, 15, 10, 32);
  s.text_attr = menu_attr;
  ui::save_window(kit);
  s.text_attr = settings.attr_normal;
  ui::draw_frame(kit);
  // Opens the top edge under the View label.
  ui::put_text_at(kit, 4, 15, "\xBA       \xC8", settings.attr_normal);
  s.win_left = 17;
  ui::put_text_at(kit, view_row, 17, "[V]iew file\r\r[Esc]  Abort\r", menu_attr);
  s.win_left = 16;
  ui::paint_menu_row(kit, view_row, settings.attr_highlight);

  ui::mouse_set_limits(kit, left_edge_x, right_edge_x, view_row_y, 64);
  // Waits for the button that opened the menu to come up, so that press is not read as a click
  // inside it.
  ui::mouse_wait_release(kit);

  bool on_view = true;
  const ui::WheelArrows wheel(kit);
  for (;;) {
    ui::mouse_poll(kit);
    if (kit.mouse.left_down != 0) {
      const std::uint16_t x = kit.mouse.mouse_x;
      const std::uint16_t y = kit.mouse.mouse_y;
      ui::mouse_wait_release(kit);
      if (x == left_edge_x) {
        request = menu_code::quit;
      } else if (x == right_edge_x) {
        request = menu_code::print;
      } else if (y == view_row_y) {
        request = menu_code::view_now;
      }
      break;
    }
    if (kit.mouse.right_down != 0) {
      ui::mouse_wait_release(kit);
      break;
    }
    if (!ui::key_ready(kit)) {
      kit.machine.idle();
      continue;
    }
    const platform::KeyCode key = ui::read_key(kit);
    const std::uint8_t ch = ui::to_upper(platform::key_char(key));
    if (ch == escape) break;
    // Enter picks the highlighted row: View file when on_view; on Abort it falls to the next test
    // and cancels.
    if (ch == 'V' || (ch == '\r' && on_view)) {
      request = menu_code::view_now;
      break;
    }
    if (ch == '\r') break;
    if (key == platform::key::left || key == platform::key::right) {
      request = key == platform::key::left ? menu_code::quit : menu_code::print;
      break;
    }
    if (key == platform::key::down || key == platform::key::up) {
      ui::paint_menu_row(kit, on_view ? view_row : abort_row, menu_attr);
      on_view = !on_view;
      ui::paint_menu_row(kit, on_view ? view_row : abort_row, settings.attr_highlight);
    }
  }

  // Puts back the screen under the pull-down, the mouse limits, and the pointer as it stood on
  // entry.
  ui::restore_window(kit);
  ui::mouse_limits_list(kit);
  kit.mouse.mouse_x = pointer_x;
  kit.mouse.mouse_y = pointer_y;
  ui::mouse_move_to(kit);
}

}  // namespace lorvane::viewer
