/*
 * Runs the X Drive list and the Dir menu as modal loops over the shared Context, and gives the
 * rest of the program thin wrappers over DOS drive and directory calls. Both menus save the screen
 * window under them, limit the mouse to their own area and read keys and mouse state through
 * ui::wait_key. On leaving, they restore the window and the file list's mouse limits. They report
 * back only through flags: drive_chosen or path_entered ask for a new scan, and menu_bar_request
 * names the menu to open next. The drive list keeps its bar in a local DriveList and scrolls when
 * DOS reports more drives than its seventeen rows.
 */
#include "browser/drive_dir.h"

#include "browser/context.h"
#include "browser/file_list.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::browser {

namespace {

// The drive letters take rows 7 to 23, seventeen rows (list_rows); any drives past that are
// reached by scrolling.
constexpr int list_top_row = 7;
constexpr int list_bottom_row = 23;
constexpr int list_rows = list_bottom_row - list_top_row + 1;
constexpr int letter_col = 43;

// Pixel to text cell, rounding up: mouse_y 48 gives row 6, 49 gives row 7.
int pointer_row(const ui::Kit& kit) {
  return (kit.mouse.mouse_y + 7) / 8;
}

int pointer_col(const ui::Kit& kit) {
  return (kit.mouse.mouse_x + 7) / 8;
}

// Whether a directory search can run in the current directory at all; an empty directory
// (no_more_files) counts as working.
bool search_works(Context& p) {
  platform::FindData found;
  const platform::DosError error =
      p.machine.dos().find_first("*.*", platform::dos_attr::directory, found);
  return error == platform::dos_error::none || error == platform::dos_error::no_more_files;
}

// The drive list's bar and the letters it shows.
struct DriveList {
  int bar_index = 0;  // the letter under the bar, 0 = A
  // The screen row of the bar, from list_top_row to list_bottom_row.
  int bar_row = list_top_row;
  // The lowest row holding a letter: 6 + count, at most list_bottom_row, so 5 drives fill rows 7
  // to 11.
  int last_row = list_top_row;
  int count = 0;  // drive_count when the list opened
};

// Index 0 writes "A:", 1 writes "B:" and so on, in column 43; the index is not checked against the
// drive count.
void put_letter(Context& p, int row, int index) {
  const char text[] = {static_cast<char>('A' + index), ':', '\0'};
  ui::put_text_at(p.kit, row, letter_col, text, p.run.menu_attr);
}

// Rows 7 to 23 with the letters from `first` on, as the list shows them after a scroll.
void draw_letters(Context& p, int first) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.run.menu_attr;
  // Clearing columns 33 to 54 first keeps no letter from the view before the scroll.
  ui::set_window(s, list_top_row, 33, list_bottom_row, 54);
  ui::clear_window(p.kit);
  for (int i = 0; i < list_rows; ++i) put_letter(p, list_top_row + i, first + i);
}

// Draws the list from A with the bar on A at the top row and resets the bar fields to match;
// bar_down also uses it to wrap a scrolled list back to the start.
void draw_drive_list(Context& p, DriveList& list) {
  ui::ScreenState& s = p.kit.screen;
  ui::mouse_hide(p.kit);
  s.win_left = 33;
  ui::put_text_at(p.kit, 5, 33, "Enter letter of Drive\r\r", p.run.menu_attr);
  if (p.kit.mouse.mouse_present != 0) {
    s.transparent_spaces = true;
    // The pointer hint row is drawn only when a mouse is present, in attr_cursor with the top
    // attribute bit cleared.
    ui::put_text_at(p.kit, 6, 33, "[~\x19~] [~\x18~]  [~Enter~]", p.settings.attr_cursor & 0x7F);
    s.transparent_spaces = false;
  }
  // Only the first seventeen letters fit; the rest appear by scrolling.
  for (int i = 0; i < list.count && i < list_rows; ++i) put_letter(p, list_top_row + i, i);
  list.bar_index = 0;
  list.bar_row = list_top_row;
  // These window edges bound the bar that paint_menu_row paints.
  s.win_left = 33;
  s.win_right = 55;
  ui::paint_menu_row(p.kit, list.bar_row, p.settings.attr_highlight);
  ui::mouse_show(p.kit);
}

// Moves the bar one letter down. Example with 20 drives: with the bar on row 23 showing Q (index
// 16), down makes the index 17, and draw_letters(1) shows B to R with R on row 23.
void bar_down(Context& p, DriveList& list) {
  ++list.bar_index;
  ui::paint_menu_row(p.kit, list.bar_row, p.run.menu_attr);
  if (list.bar_row < list.last_row) {
    ++list.bar_row;
  } else if (list.bar_row < list_bottom_row) {
    list.bar_row = list_top_row;
    list.bar_index = 0;
  } else if (list.bar_index >= list.count) {
    draw_drive_list(p, list);
  } else {
    draw_letters(p, list.bar_index - (list_rows - 1));
    list.bar_row = list_bottom_row;
  }
  // The window spans the frame's width again, since draw_letters narrowed it.
  ui::set_window(p.kit.screen, 4, 33, 24, 55);
  ui::paint_menu_row(p.kit, list.bar_row, p.settings.attr_highlight);
}

// Moves the bar one letter up. Example with 20 drives and A on row 7: up makes the index -1,
// draw_letters(3) shows D to T, and the bar goes to T on row 23. A list of 16 or fewer wraps to
// its last row without redrawing.
void bar_up(Context& p, DriveList& list) {
  --list.bar_index;
  ui::paint_menu_row(p.kit, list.bar_row, p.run.menu_attr);
  if (list.bar_row > list_top_row) {
    --list.bar_row;
  } else if (p.drives.drives_over_16 > 0) {
    if (list.bar_index >= 0) {
      draw_letters(p, list.bar_index);
    } else {
      draw_letters(p, list.count - list_rows);
      list.bar_row = list_bottom_row;
      list.bar_index = list.count - 1;
    }
  } else {
    list.bar_row = list.last_row;
    list.bar_index = list.count - 1;
  }
  ui::set_window(p.kit.screen, 4, 33, 24, 55);
  ui::paint_menu_row(p.kit, list.bar_row, p.settings.attr_highlight);
}

// Reads back which drive DOS made current. When it differs from the one asked for, Drive Error
// shows beside the bar for a moment and the drive from before the menu is selected again.
// drive_chosen is set either way, so the caller scans again.
void choose_drive(Context& p, int index, int bar_row, std::uint8_t drive_before) {
  select_drive(p, index);
  get_current_drive(p);
  if (p.drives.current_drive != index) {
    ui::put_text_at(p.kit, bar_row, 15, "  Drive Error ", p.settings.attr_highlight);
    ui::delay(p.kit, 90);
    select_drive(p, drive_before);
  }
  p.drives.drive_chosen = true;
}

}  // namespace

void get_current_drive(Context& p) {
  p.drives.current_drive = static_cast<std::uint8_t>(p.machine.dos().current_drive());
}

// The select call returns the logical drive count; drives_over_16 is the part past 16, so 26
// drives give 10 and 12 give 0. bar_up scrolls only when it is above zero.
void select_drive(Context& p, int drive_index) {
  const int count = p.machine.dos().select_drive(drive_index);
  p.drives.drive_count = static_cast<std::uint8_t>(count);
  p.drives.drives_over_16 = static_cast<std::uint8_t>(count > 16 ? count - 16 : 0);
}

std::string get_current_dir(Context& p) {
  std::string path;
  p.machine.dos().get_current_directory(p.machine.dos().current_drive(), path);
  return path;
}

bool change_dir(Context& p, const std::string& path) {
  if (p.machine.dos().change_directory(path) == platform::dos_error::none) return true;
  ui::beep(p.kit, ui::beep_warning);
  return false;
}

// The start directory counts from the root of the current drive, whatever directory is current.
bool change_to_start_dir(Context& p) {
  return change_dir(p, "\\" + p.run.start_directory);
}

void recover_from_failed_scan(Context& p) {
  select_drive(p, p.run.start_drive);
  platform::Dos& dos = p.machine.dos();
  // Stays in the start directory only when it can also be searched, since one that can be entered
  // but not listed would fail the next scan again.
  if (dos.change_directory("\\" + p.run.start_directory) == platform::dos_error::none &&
      search_works(p)) {
    return;
  }
  dos.change_directory("\\");
}

void get_disk_space(Context& p, int drive) {
  platform::DiskSpace space;
  if (p.machine.dos().free_space(drive, space) != platform::dos_error::none) {
    ui::beep(p.kit, ui::beep_warning);
    ui::beep(p.kit, ui::beep_warning);
    return;
  }
  p.drives.disk = space;
}

// Runs until a choice, Esc, a right click or a move to a neighbouring menu. menu_bar_request
// starts as drive and is replaced only by Left, Right or a click beside the list.
void drive_menu(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  DriveState& drives = p.drives;
  p.run.menu_bar_request = menu_code::drive;
  drives.drive_chosen = false;
  ui::CursorKeeper keep_cursor(kit);

  DriveList list;
  // The list works on the drive count as it was on opening; the frame grows with it, so 5 drives
  // give a window from row 4 to 12.
  list.count = drives.drive_count;
  list.last_row = std::min(6 + list.count, list_bottom_row);
  s.text_attr = p.run.menu_attr;
  ui::set_window(s, 4, 32, std::min(7 + list.count, 24), 55);
  ui::save_window(kit);
  // The pointer stays on pixel row 48 (text row 6, the hint row) between x 256 and 440, columns 32
  // to 55, so the mouse moves only along the hints; x 280 starts it at column 35.
  ui::mouse_set_limits(kit, 256, 440, 48, 48);
  kit.mouse.mouse_x = 280;
  kit.mouse.mouse_y = 48;
  ui::mouse_move_to(kit);
  s.text_attr = p.settings.attr_normal;
  ui::draw_frame(kit);
  ui::put_text_at(kit, 4, 38, "\xBC         \xC8", p.settings.attr_normal);
  draw_drive_list(p, list);

  get_current_drive(p);
  const std::uint8_t drive_before = drives.current_drive;
  ui::mouse_wait_release(kit);

  // Each way of choosing passes the bar's row for the error message and the drive from before the
  // menu.
  const auto choose = [&](int index) { choose_drive(p, index, list.bar_row, drive_before); };
  bool open = true;
  const ui::WheelArrows wheel(kit);
  while (open) {
    const ui::KeyCode key = ui::wait_key(kit);
    // No key waiting means wait_key returned on mouse state; a right click closes the list with
    // nothing chosen.
    if (!kit.keys.key_waiting) {
      if (kit.mouse.right_down == 1) {
        ui::mouse_wait_release(kit);
        break;
      }
      // With no button down, the loop idles the machine and waits again.
      if (kit.mouse.left_down != 1) {
        p.machine.idle();
        continue;
      }
      // scroll_delay paces repeated steps while the left button stays down.
      ui::scroll_delay(kit);
      const int col = pointer_col(kit);
      if (col <= 32 || col >= 55 || (col >= 45 && col <= 54)) {
        // A choice or a move to the next menu: the button is let go first, so that what opens
        // next does not take it for its own click.
        ui::mouse_wait_release(kit);
        if (col <= 32) {
          p.run.menu_bar_request = menu_code::file_from_drive;
        } else if (col >= 55) {
          p.run.menu_bar_request = menu_code::dir;
        } else {
          choose(list.bar_index);
        }
        break;
      }
      // Columns 33 to 37 step down and 39 to 43 step up, while 38 and 44 do nothing; the button is
      // not waited for, so holding it keeps stepping.
      if (col >= 33 && col <= 37) bar_down(p, list);
      if (col >= 39 && col <= 43) bar_up(p, list);
      continue;
    }
    const std::uint8_t ch = ui::to_upper(platform::key_char(key));
    if (ch == 0x1B) {
      open = false;
    } else if (ch == 0x0D) {
      choose(list.bar_index);
      open = false;
    } else if (key == platform::key::down) {
      bar_down(p, list);
    } else if (key == platform::key::up) {
      bar_up(p, list);
    } else if (key == platform::key::left) {
      p.run.menu_bar_request = menu_code::file_from_drive;
      open = false;
    } else if (key == platform::key::right) {
      p.run.menu_bar_request = menu_code::dir;
      open = false;
    } else if (ch >= 'A' && ch <= 'Z') {
      choose(ch - 'A');
      open = false;
    }
  }

  // Selecting the current drive again refreshes drive_count and drives_over_16 from DOS after
  // whatever the menu changed.
  get_current_drive(p);
  select_drive(p, drives.current_drive);
  ui::restore_window(kit);
  ui::mouse_limits_list(kit);
}

// Two rows, 6 for the change and 8 for Abort, with the bar starting on 6. Any left click inside
// closes the menu: on row 6 or 8 it first moves the bar there, on row 7 the bar stays, and the
// change runs only with the bar on row 6.
void dir_menu(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  p.run.menu_bar_request = menu_code::dir;
  p.drives.path_entered = false;
  ui::CursorKeeper keep_cursor(kit);

  s.text_attr = p.run.menu_attr;
  ui::set_window(s, 4, 45, 10, 70);
  ui::save_window(kit);
  // Limits x 360 to 560 and y 48 to 64 give columns 45 to 70 and rows 6 to 8 through pointer_col
  // and pointer_row.
  ui::mouse_set_limits(kit, 360, 560, 48, 64);
  s.text_attr = p.settings.attr_normal;
  ui::draw_frame(kit);
  ui::put_text_at(kit, 4, 48, "\xBC     \xC8", p.settings.attr_normal);
  s.win_left = 48;
  ui::put_text_at(kit, 6, 48, "[D] change Dir\r\r[Esc] Abort", p.run.menu_attr);
  s.win_left = 46;
  s.win_right = 70;
  int bar_row = 6;
  ui::paint_menu_row(p.kit, bar_row, p.settings.attr_highlight);
  ui::mouse_wait_release(kit);

  const auto move_bar = [&](int row) {
    ui::paint_menu_row(p.kit, bar_row, p.run.menu_attr);
    bar_row = row;
    ui::paint_menu_row(p.kit, bar_row, p.settings.attr_highlight);
  };
  bool change = false;
  const ui::WheelArrows wheel(kit);
  for (;;) {
    const ui::KeyCode key = ui::wait_key(kit);
    if (!kit.keys.key_waiting) {
      if (kit.mouse.right_down == 1) {
        ui::mouse_wait_release(kit);
        break;
      }
      if (kit.mouse.left_down != 1) {
        p.machine.idle();
        continue;
      }
      // The button is let go before acting, so the next menu or the path prompt does not see the
      // same click.
      ui::mouse_wait_release(kit);
      const int col = pointer_col(kit);
      const int row = pointer_row(kit);
      if (col <= 45) {
        p.run.menu_bar_request = menu_code::drive;
        break;
      }
      if (col >= 70) {
        p.run.menu_bar_request = menu_code::set;
        break;
      }
      if ((row == 6 || row == 8) && row != bar_row) move_bar(row);
      change = bar_row == 6;
      break;
    }
    const std::uint8_t ch = ui::to_upper(platform::key_char(key));
    if (ch == 0x1B) break;
    if (ch == 0x0D) {
      change = bar_row == 6;
      break;
    }
    // D changes directory whichever row the bar is on.
    if (ch == 'D') {
      change = true;
      break;
    }
    if (key == platform::key::down || key == platform::key::up) {
      move_bar(bar_row == 6 ? 8 : 6);
    } else if (key == platform::key::left) {
      p.run.menu_bar_request = menu_code::drive;
      break;
    } else if (key == platform::key::right) {
      p.run.menu_bar_request = menu_code::set;
      break;
    }
  }
  // path_entered is set even when DOS refused the path or the prompt was abandoned, so the list is
  // scanned again either way.
  if (change) {
    change_directory(p);
    p.drives.path_entered = true;
  }
  ui::restore_window(kit);
  ui::mouse_limits_list(kit);
}

// Only an entry whose attributes are exactly the directory bit is entered directly. Any other
// entry, or an empty list, opens the path prompt in a framed box on rows 20 to 23.
void change_directory(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  ui::CursorKeeper keep_cursor(kit);

  std::uint8_t attr = 0;
  const std::string name = p.file_list.current_name();
  if (!name.empty() && p.machine.dos().get_attributes(name, attr) == platform::dos_error::none &&
      attr == platform::dos_attr::directory) {
    change_dir(p, entry_dir_path(p));
    return;
  }

  s.text_attr = p.settings.attr_highlight;
  ui::set_window(s, 20, 0, 23, 79);
  ui::save_window(kit);
  ui::draw_frame(kit);
  ui::put_text_at(kit, 21, 1, "  Enter new path: ", p.settings.attr_highlight);
  s.text_attr = 0x07;
  ui::set_window(s, 22, 1, 22, 70);
  ui::clear_window(kit);
  s.cursor_row = 22;
  s.cursor_col = 1;
  ui::set_cursor(kit);
  ui::cursor_show(kit);
  ui::InputRecord& request = p.drives.dir_request;
  request = ui::InputRecord(65);
  ui::input_line(kit, request);
  ui::cursor_hide(kit);

  // The path always counts from the root of the current drive.
  std::string path(request.text());
  // Example: "games\" becomes "\games". The insert also leaves path non-empty, so back() is valid.
  if (path.empty() || path.front() != '\\') path.insert(path.begin(), '\\');
  if (path.back() == '\\') path.pop_back();
  // An abandoned prompt or an empty line changes nothing.
  if (!request.abandoned() && request.count() > 0) change_dir(p, path);
  ui::restore_window(kit);
}

}  // namespace lorvane::browser
