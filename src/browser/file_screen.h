#pragma once
// The file screen: title line with path and free space, menu bar, the page of slots and the
// status line; its key loop moves the bar, tags, flips settings and answers mouse clicks, and
// hands whole commands back to the main loop.

#include <cstdint>
#include <functional>

#include "platform/keys.h"

namespace lorvane::browser {

struct Context;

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

// What the file screen's keys open in the other screens. The shell opens it, and the key loop
// goes on as the key says.
enum class Open : std::uint8_t {
  inspection,       // F8, INS on the status line
  device_reselect,  // Ctrl-P, before the print with a page range
  print_options,    // F2, the margins on the menu bar
  page_preview,     // Alt-P
  ctrl_keys,        // Ctrl-A
  alt_keys,         // Alt-A
  mouse_keys,       // F10
  information,      // F9
  colour_setup,     // Alt-C
  printer_list,     // F4
  delete_entry,     // Alt-D
  rename_entry,     // Alt-R
  make_directory,   // F5
};
using Opener = std::function<void(Open)>;

// Runs the key loop until a command is to be returned: an upper-case letter, 0x0D, Esc, or a
// byte the main loop ignores; sets rescan_request, refresh_request and print_range_request.
std::uint8_t file_screen(Context& p, const Opener& open);

void draw_title_line(Context& p);
void draw_menu_and_status(Context& p);
void draw_status_line(Context& p);
// The information line on row 1 for the entry under the cursor.
void show_entry_info(Context& p);
// The free bytes of the current drive on row 1.
void show_free_space(Context& p);

// Toggles shown on the status line; the print menu flips the same settings.
void toggle_auto_advance(Context& p);
void toggle_sound(Context& p);
void toggle_box_mode(Context& p);
void toggle_header_quiet(Context& p);
void cycle_print_mode(Context& p);

}  // namespace lorvane::browser
