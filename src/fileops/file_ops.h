#pragma once
// File operations: the File menu with copy, move and delete of the tagged files of the page, and
// the delete, rename and make-directory commands of the file screen.

#include <cstddef>
#include <cstdint>

#include "ui/keyboard.h"

namespace lorvane::fileops {

struct Context;

// Bytes moved by one transfer while copying: large, so that a copy costs no more than the
// system's own copy does.
inline constexpr std::size_t copy_chunk_bytes = std::size_t{8} << 20;

struct FileOpsState {
  // What the File menu chose.
  bool move_mode = false;
  bool copy_requested = false;
  bool delete_requested = false;

  // The destination of a copy or move as typed, and what was made of it.
  ui::InputRecord dest_path{65};
  std::uint8_t dest_drive = 2;  // 0 = A:
  bool drive_given = false;
  bool same_drive_checked = false;  // on the current drive and compared with its directory
  bool same_dir = false;            // that comparison found the current directory
  bool ran_out_of_space = false;    // the last file begun did not fit
  std::uint16_t delete_count = 0;   // files deleted, not those refused

  ui::InputRecord new_name{65};      // rename
  ui::InputRecord new_dir_name{20};  // make directory
  bool delete_done = false;          // Alt-D removed the entry
};

// F: sets copy_requested (with move_mode) or delete_requested, or menu_bar_request 2 (Left) or
// 4 (Right); nothing when cancelled.
void file_menu(Context& p);
// Asks for the destination and copies or moves every tagged file of the page.
void copy_tagged(Context& p);
// Asks once, then deletes every tagged file of the page.
void delete_tagged(Context& p);
// After copy_tagged when ran_out_of_space is set.
void show_disk_full(Context& p);

// Alt-D: deletes the file or empty directory under the cursor and marks its slot deleted.
void delete_entry(Context& p);
// Alt-R: renames (or moves within the drive) the entry under the cursor.
void rename_entry(Context& p);
// F5: makes a directory.
void make_directory(Context& p);

}  // namespace lorvane::fileops
