/*
 * Shows the File menu in a box over rows 4 to 15 and columns 30 to 60. Copy, Move and Delete sit
 * on rows 7, 9 and 11, and Abort on row 13. The highlight bar is moved with Up and Down, and an
 * item is picked with Enter, its letter or a left click. The result is left for the caller in
 * FileOpsState: copy_requested (with move_mode) or delete_requested. Otherwise
 * run.menu_bar_request is set to 2 or 4 to open the menu to the left or right. While the box is
 * open the mouse is held inside it, and the list's limits are put back when it closes.
 */
#include "fileops/context.h"
#include "fileops/file_ops.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::fileops {

namespace {

// Items are two rows apart, from 7 to 13. item_on_row maps any row other than 7, 9 or 11 to Abort,
// row 13 included.
constexpr int first_item_row = 7;
constexpr int last_item_row = 13;
constexpr int left_edge_col = 30;
constexpr int right_edge_col = 60;

enum class Item : std::uint8_t { copy, move, remove, abort };

Item item_on_row(int row) {
  switch (row) {
    case first_item_row:
      return Item::copy;
    case first_item_row + 2:
      return Item::move;
    case first_item_row + 4:
      return Item::remove;
    default:
      return Item::abort;
  }
}

}  // namespace

void file_menu(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  FileOpsState& ops = p.file_ops;
  const std::uint8_t kept_attr = s.text_attr;
  ui::CursorKeeper keep_cursor(kit);
  ui::mouse_hide(kit);
  // Both flags are cleared first, so Esc, a right click or Abort leaves nothing requested.
  ops.copy_requested = false;
  ops.delete_requested = false;
  ui::mouse_wait_release(kit);
  // Stays 3 through Esc, Enter, a letter or a click on an item. Only Left, Right or a click beside
  // the box changes it to 2 or 4.
  p.run.menu_bar_request = 3;

  s.text_attr = p.run.menu_attr;
  ui::set_window(s, 4, 30, 15, 60);
  ui::save_window(kit);
  // The limits are in pixels, eight per cell: 240/8 = 30 and 480/8 = 60 are the box's edge
  // columns, and 56/8 = 7 and 104/8 = 13 are the first and last item rows.
  ui::mouse_set_limits(kit, 240, 480, 56, 104);
  s.text_attr = p.settings.attr_normal;
  ui::draw_frame(kit);
  ui::put_text_at(kit, 4, 31, "\xBC      \xC8", p.settings.attr_normal);
  s.win_left = 31;
  ui::put_text_at(kit, first_item_row, 31,
                  "  [C]opy   tagged files\r\r"
                  "  [M]ove   tagged files\r\r"
                  "  [D]elete tagged files\r\r"
                  "  [Esc]    Abort",
                  p.run.menu_attr);
  s.win_left = 31;
  s.win_right = 60;
  int bar_row = first_item_row;
  ui::paint_menu_row(p.kit, bar_row, p.settings.attr_highlight);
  ui::mouse_wait_release(kit);
  ui::mouse_show(kit);

  // Repaints the row the bar leaves in left_attr and then highlights the new row. Wrapping uses
  // menu_attr and single steps use attr_mark.
  const auto move_bar = [&](int row, std::uint8_t left_attr) {
    ui::paint_menu_row(p.kit, bar_row, left_attr);
    bar_row = row;
    ui::paint_menu_row(p.kit, bar_row, p.settings.attr_highlight);
  };
  const auto perform = [&](Item item) {
    switch (item) {
      case Item::copy:
      case Item::move:
        ops.copy_requested = true;
        ops.move_mode = item == Item::move;
        break;
      case Item::remove:
        ops.delete_requested = true;
        break;
      case Item::abort:
        break;
    }
  };

  const ui::WheelArrows wheel(kit);
  for (bool open = true; open;) {
    const ui::KeyCode key = ui::wait_key(kit);
    // No key waiting means wait_key returned for the mouse, so the button state decides what
    // happens.
    if (!kit.keys.key_waiting) {
      // A right click closes the menu with nothing chosen.
      if (kit.mouse.right_down == 1) {
        ui::mouse_wait_release(kit);
        break;
      }
      // With no left click either, the machine idles and the loop waits again.
      if (kit.mouse.left_down != 1) {
        p.machine.idle();
        continue;
      }
      ui::mouse_wait_release(kit);
      // Pixels become 1-based cells by rounding up. For example, x = 240 gives (240+7)/8 = 30,
      // which is the left edge, so that click opens the menu to the left.
      const int col = (kit.mouse.mouse_x + 7) / 8;
      const int row = (kit.mouse.mouse_y + 7) / 8;
      if (col <= left_edge_col) {
        p.run.menu_bar_request = 2;
        break;
      }
      if (col >= right_edge_col) {
        p.run.menu_bar_request = 4;
        break;
      }
      // Only the item rows 7, 9, 11 and 13 react. A click on a row between them, such as 8, is
      // ignored and the menu stays open.
      if (row >= first_item_row && row <= last_item_row && (row - first_item_row) % 2 == 0) {
        if (row != bar_row) move_bar(row, p.run.menu_attr);
        perform(item_on_row(bar_row));
        break;
      }
      continue;
    }
    const std::uint8_t ch = ui::to_upper(platform::key_char(key));
    switch (ch) {
      case 0x1B:
        open = false;
        break;
      case 0x0D:
        perform(item_on_row(bar_row));
        open = false;
        break;
      case 'C':
        perform(Item::copy);
        open = false;
        break;
      case 'M':
        perform(Item::move);
        open = false;
        break;
      case 'D':
        perform(Item::remove);
        open = false;
        break;
      default:
        // Down from row 13 wraps to row 7, and Up from row 7 wraps to row 13.
        if (key == platform::key::down) {
          if (bar_row == last_item_row) {
            move_bar(first_item_row, p.run.menu_attr);
          } else {
            move_bar(bar_row + 2, p.settings.attr_mark);
          }
        } else if (key == platform::key::up) {
          if (bar_row == first_item_row) {
            move_bar(last_item_row, p.run.menu_attr);
          } else {
            move_bar(bar_row - 2, p.settings.attr_mark);
          }
        } else if (key == platform::key::right) {
          p.run.menu_bar_request = 4;
          open = false;
        } else if (key == platform::key::left) {
          p.run.menu_bar_request = 2;
          open = false;
        }
        break;
    }
  }

  // Restored on every way out, whether Esc, a choice or a side menu.
  ui::restore_window(kit);
  ui::mouse_limits_list(kit);
  s.text_attr = kept_attr;
}

}  // namespace lorvane::fileops
