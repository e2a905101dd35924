#pragma once
// Drive and directory change: the X Drive list, the Dir menu with its path prompt, and the small
// drive and directory services the rest of the program uses.

#include <cstdint>
#include <string>

#include "platform/dos/dos.h"
#include "ui/keyboard.h"

namespace lorvane::browser {

struct Context;

struct DriveState {
  std::uint8_t current_drive = 2;  // 0 = A:, as last read from DOS
  std::uint8_t drive_count = 0;    // logical drives DOS reported at the last selection
  std::uint8_t drives_over_16 = 0;
  ui::InputRecord dir_request{65};  // the typed path
  bool drive_chosen = false;        // the drive list ended with a selection: scan again
  bool path_entered = false;        // the Dir menu ran its change: scan again
  platform::DiskSpace disk;         // the last free-space query
};

void get_current_drive(Context& p);
// Selects the drive when it exists (DOS keeps the current one otherwise) and notes the count of
// logical drives.
void select_drive(Context& p, int drive_index);
// The current directory of the current drive: no drive letter, no leading backslash.
std::string get_current_dir(Context& p);
// Warning beep when DOS refuses.
bool change_dir(Context& p, const std::string& path);
bool change_to_start_dir(Context& p);
// After a directory search failed: back to the start drive and the start directory, or the
// root when that cannot be listed, so that the next scan can succeed.
void recover_from_failed_scan(Context& p);

// The free space of a drive (0 = A:) into DriveState::disk; a drive that cannot be asked gives
// two warning beeps and keeps the old values.
void get_disk_space(Context& p, int drive);

// X Drive. Sets drive_chosen, or menu_bar_request 4 (Left) or 6 (Right).
void drive_menu(Context& p);
// Dir, for the entry under the list's cursor. Sets path_entered, or menu_bar_request 5 (Left) or
// 7 (Right).
void dir_menu(Context& p);
// The [D] action: into the directory under the list's cursor, else ask for a path.
void change_directory(Context& p);

}  // namespace lorvane::browser
