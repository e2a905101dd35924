// Delete, rename and make directory, for single entries of the file screen.

#include <string>

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "fileops/context.h"
#include "fileops/file_ops.h"
#include "ui/screen.h"

namespace lorvane::fileops {

namespace {

namespace dos_error = platform::dos_error;

constexpr std::uint8_t question_attr = 0x4E;  // yellow on red, as deleted slots

// Leaves the window set to row 1 and text_attr changed. delete_entry puts the attribute back
// itself.
void clear_row_one(Context& p, int left, std::uint8_t attr) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = attr;
  ui::set_window(s, 1, left, 1, 78);
  ui::clear_window(p.kit);
}

}  // namespace

// delete_done is cleared first, so a cancel or a failed delete never reaches mark_deleted. The
// slot and attribute are saved before the prompt changes them.
void delete_entry(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  FileOpsState& ops = p.file_ops;
  ops.delete_done = false;
  const std::string name = p.file_list.current_name();
  const browser::SlotPosition slot = browser::cursor_slot(p);
  const std::uint8_t kept_attr = s.text_attr;

  clear_row_one(p, 1, question_attr);
  ui::put_text_at(kit, 1, 8, " DELETE  FILE?  (y/n) ", question_attr);
  ui::put_text_at(kit, 1, 51, name, question_attr);
  std::uint8_t answer = 0;
  // Only Y, N or Esc ends the wait, and to_upper lets lower-case y and n count.
  while (answer != 'Y' && answer != 'N' && answer != 0x1B) {
    answer = ui::to_upper(platform::key_char(ui::read_key(kit)));
  }
  if (answer == 'Y') {
    clear_row_one(p, 10, question_attr);
    ui::put_text_at(kit, 1, 8, " DELETING FILE ...", question_attr);
    platform::Dos& dos = p.machine.dos();
    std::uint8_t attr = 0;
    // remove_directory is used only when the attribute byte equals the directory bit alone. Any
    // other attribute value, or a failed lookup, goes to delete_file.
    const bool directory =
        dos.get_attributes(name, attr) == dos_error::none && attr == platform::dos_attr::directory;
    const platform::DosError error = directory ? dos.remove_directory(name) : dos.delete_file(name);
    if (error == dos_error::none) {
      ops.delete_done = true;
    } else {
      // Setting win_left to 9 makes the message's carriage return go back to column 9.
      s.win_left = 9;
      ui::put_text_at(kit, 1, 9, "File NOT Deleted. \r", question_attr);
      for (int i = 0; i < 2; ++i) {
        ui::beep(kit, ui::beep_normal);
        ui::beep(kit, ui::beep_warning);
      }
    }
  }
  // The file screen writes its information line on row 1 again when it is on.
  clear_row_one(p, 1, p.file_screen_state.info_on ? question_attr : p.settings.attr_normal);

  // The cursor goes back to the remembered slot before mark_deleted, which works on the slot under
  // the cursor.
  s.text_attr = kept_attr;
  s.cursor_row = slot.row;
  s.cursor_col = slot.col;
  ui::set_cursor(kit);
  if (ops.delete_done) browser::mark_deleted(p);
}

void rename_entry(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  FileOpsState& ops = p.file_ops;
  platform::Dos& dos = p.machine.dos();
  const std::string name = p.file_list.current_name();
  std::uint8_t attr = 0;
  // An empty slot or an entry whose attributes cannot be read only beeps, and no box opens.
  if (name.empty() || dos.get_attributes(name, attr) != dos_error::none) {
    ui::beep(kit);
    return;
  }
  const bool directory = attr == platform::dos_attr::directory;

  {
    ui::CursorKeeper keep_cursor(kit);
    s.text_attr = p.settings.attr_highlight;
    ui::set_window(s, 9, 0, 12, 77);
    ui::save_window(kit);
    ui::draw_frame(kit);
    s.win_left = 2;
    ui::put_text_at(kit, 9, 2, " RENAME \r", p.settings.attr_highlight);
    // Shows the old name, marked as a directory when it is one. The input row below repeats the
    // "<DIR> " prefix, and the new name is typed after it.
    ui::put_text_at(kit, 10, 2, (directory ? "<DIR> " : "") + name + ">",
                    p.settings.attr_highlight);
    s.cursor_row = 11;
    s.cursor_col = 2;
    if (directory) ui::put_text(kit, "<DIR> ");
    ui::set_cursor(kit);
    ui::cursor_show(kit);
    // A fresh 65-character record, so no earlier name shows up as the default.
    ops.new_name = ui::InputRecord(65);
    ui::input_line(kit, ops.new_name);
    ui::cursor_hide(kit);
    ui::restore_window(kit);
  }

  // The box is already gone here. A cancelled input or a failed rename beeps, and only a rename
  // that succeeds asks for the list to be read again.
  if (ops.new_name.abandoned() ||
      dos.rename(name, std::string(ops.new_name.text())) != dos_error::none) {
    ui::beep(kit);
    return;
  }
  p.run.rescan_request = true;
}

void make_directory(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  FileOpsState& ops = p.file_ops;
  // Keys pressed before the box opened are dropped so they do not go into the name.
  ui::flush_keys(kit);
  ui::CursorKeeper keep_cursor(kit);

  s.text_attr = p.settings.attr_highlight;
  ui::set_window(s, 7, 7, 14, 73);
  ui::save_window(kit);
  ui::draw_frame(kit);
  s.win_left = 9;
  ui::put_text_at(kit, 8, 9, "Enter name of the new directory to reside in \r",
                  p.settings.attr_highlight);
  browser::get_current_drive(p);
  // current_drive counts from 0 for A:, so 2 gives "C:\" followed by the current directory.
  std::string here = std::string(1, static_cast<char>('A' + p.drives.current_drive)) + ":\\" +
                     browser::get_current_dir(p);
  // A deep directory is cut at the frame rather than run over it.
  constexpr std::size_t room = 72 - 9 + 1;
  // room is 64 columns (9 through 72), so a 70-character path shows only its first 64.
  if (here.size() > room) here.resize(room);
  ui::put_text_at(kit, 9, 9, here, p.settings.attr_highlight);

  s.cursor_row = 11;
  s.cursor_col = 9;
  ui::set_cursor(kit);
  ui::cursor_show(kit);
  ops.new_dir_name = ui::InputRecord(20);
  ui::input_line(kit, ops.new_dir_name);
  if (!ops.new_dir_name.abandoned()) {
    const std::string typed(ops.new_dir_name.text());
    // The rescan is asked for before the attempt and withdrawn if it fails. On failure the message
    // waits for a key before the box is restored.
    p.run.rescan_request = true;
    if (p.machine.dos().make_directory(typed) != dos_error::none) {
      p.run.rescan_request = false;
      ui::beep(kit);
      ui::put_text_at(kit, 12, 9, " Can not make the directory: " + typed,
                      p.settings.attr_highlight);
      ui::wait_key(kit);
    }
  }
  ui::restore_window(kit);
  ui::cursor_hide(kit);
}

}  // namespace lorvane::fileops
