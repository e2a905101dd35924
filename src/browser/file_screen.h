#pragma once
// The file screen: title line with path and free space, menu bar, the page of slots and the
// status line; its key loop moves the bar, tags, flips settings and answers mouse clicks, and
// hands whole commands back to the main loop.

#include <cstdint>

#include "platform/keys.h"

namespace lorvane {
struct Program;
}

namespace lorvane::browser {

struct FileScreenState {
  bool info_on = true;         // the information line follows the cursor bar
  bool skip_bar_once = false;  // the next pass leaves bar and title as a restored screen shows
  // The key that ended the last call (the main loop keeps the cursor on its slot after Alt-D).
  platform::KeyCode last_key = 0;
  bool first_page = false;         // PgDn went back to the first entry
  bool skip_sort_message = false;  // the next sort shows no box (set after the viewer)
  // The record's file mask could not be searched even in the start directory: the scans of this
  // run use "*.*" (the record keeps its mask).
  bool mask_unusable = false;
  bool last_scan_failed = false;  // the scan before went back to the start directory
};

// Runs the key loop until a command is to be returned: an upper-case letter, 0x0D, Esc, or a
// byte the main loop ignores; sets rescan_request, refresh_request and print_range_request.
std::uint8_t file_screen(Program& p);

void draw_title_line(Program& p);
void draw_menu_and_status(Program& p);
void draw_status_line(Program& p);
// The information line on row 1 for the entry under the cursor.
void show_entry_info(Program& p);
// The free bytes of the current drive on row 1.
void show_free_space(Program& p);

// Toggles shown on the status line; the print menu flips the same settings.
void toggle_auto_advance(Program& p);
void toggle_sound(Program& p);
void toggle_box_mode(Program& p);
void toggle_header_quiet(Program& p);
void cycle_print_mode(Program& p);

}  // namespace lorvane::browser
