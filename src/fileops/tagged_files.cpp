// Copy, move and delete of the tagged files of the page.

#include <optional>
#include <string>

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "fileops/context.h"
#include "fileops/file_ops.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::fileops {

namespace {

using platform::Dos;
using platform::DosError;
using platform::DosHandle;
namespace dos_error = platform::dos_error;

// A DOS handle that is closed when it goes out of scope, unless closed before.
class OpenHandle {
 public:
  explicit OpenHandle(Dos& dos) : dos_(dos) {}
  ~OpenHandle() { close(); }
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;

  template <class Path>
  DosError open(const Path& path) {
    DosHandle handle = 0;
    const DosError error = dos_.open(path, platform::OpenMode::read, handle);
    if (error == dos_error::none) handle_ = handle;
    return error;
  }
  DosError create(const platform::HostPath& path) {
    DosHandle handle = 0;
    const DosError error = dos_.create(path, 0, handle);
    if (error == dos_error::none) handle_ = handle;
    return error;
  }
  DosError close() {
    if (!handle_) return dos_error::none;
    const DosError error = dos_.close(*handle_);
    handle_.reset();
    return error;
  }
  DosHandle get() const { return *handle_; }

 private:
  Dos& dos_;
  std::optional<DosHandle> handle_;
};

// What comes after one file.
enum class Next : std::uint8_t {
  done,       // untag it, then the next slot
  next_file,  // leave its tag, the next slot
  finish,     // end the command
};

enum class Answer : std::uint8_t { yes, no, escape };

void clear_rows(Context& p, int top, int bottom, std::uint8_t attr) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = attr;
  ui::set_window(s, top, 1, bottom, 78);
  ui::clear_window(p.kit);
}

// A one-line message in the window of rows 1 to 3.
void show_line(Context& p, const std::string& text) {
  clear_rows(p, 1, 3, p.settings.attr_highlight);
  ui::put_text_at(p.kit, 2, 3, text, p.settings.attr_highlight);
}

std::uint8_t read_upper_key(Context& p) {
  return ui::to_upper(platform::key_char(ui::read_key(p.kit)));
}

Answer ask_overwrite(Context& p) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_highlight;
  ui::set_window(s, 5, 1, 7, 78);
  ui::save_window(p.kit);
  ui::draw_frame(p.kit);
  ui::put_text_at(p.kit, 6, 9, " File Exist!  Overwrite? (y/n)", p.settings.attr_highlight);
  std::optional<Answer> answer;
  while (!answer) {
    switch (read_upper_key(p)) {
      case 'Y':
        answer = Answer::yes;
        break;
      case 'N':
        answer = Answer::no;
        break;
      case 0x1B:
        answer = Answer::escape;
        break;
      default:
        break;
    }
  }
  ui::restore_window(p.kit);
  return *answer;
}

// A framed notice that goes by itself, for a file skipped.
void show_skipped(Context& p, const char* text) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_highlight;
  ui::set_window(s, 5, 1, 7, 78);
  ui::save_window(p.kit);
  ui::draw_frame(p.kit);
  ui::put_text_at(p.kit, 6, 9, text, p.settings.attr_highlight);
  ui::beep(p.kit, ui::beep_warning);
  ui::delay(p.kit, 90);
  ui::restore_window(p.kit);
}

void show_no_room(Context& p) {
  show_skipped(p, p.file_ops.move_mode ? "No room to move file!" : "No room to copy file!");
}

// An unframed box on rows 1 to 3 in the current colour.
void open_error_box(Context& p, const char* text) {
  ui::ScreenState& s = p.kit.screen;
  const std::uint8_t attr = s.text_attr;
  ui::set_window(s, 1, 1, 3, 78);
  ui::save_window(p.kit);
  ui::put_text_at(p.kit, 2, 3, text, attr);
}

// Waits for a key on a write or read error.
void show_transfer_error(Context& p, const char* text) {
  open_error_box(p, text);
  ui::wait_key(p.kit);
  ui::restore_window(p.kit);
}

void show_write_error(Context& p, DosError error) {
  const bool protected_or_too_many =
      error == dos_error::access_denied || error == dos_error::too_many_open_files;
  show_transfer_error(p, protected_or_too_many ? "WRITE PROTECT ON / Too many Files"
                                               : "WRITE ERROR!  Disk in drive? ");
}

void show_read_error(Context& p) {
  show_transfer_error(p, "READ ERROR!  Disk in drive? ");
}

// The source could not be opened: N goes on, Q or Esc ends.
Next ask_after_not_found(Context& p, DosError error) {
  std::string text = error == dos_error::file_not_found        ? "Can't find file!"
                     : error == dos_error::too_many_open_files ? "Too many open files"
                                                               : "Path not found";
  text += " [N]ext file   [Q]uit";
  open_error_box(p, text.c_str());
  std::optional<Next> next;
  while (!next) {
    const std::uint8_t ch = read_upper_key(p);
    if (ch == 'N') next = Next::next_file;
    if (ch == 'Q' || ch == 0x1B) next = Next::finish;
  }
  ui::restore_window(p.kit);
  return *next;
}

void refuse_self_copy(Context& p) {
  show_line(p, "Cannot copy file to itself!");
  ui::beep(p.kit, ui::beep_warning);
  ui::delay(p.kit, 90);
}

bool can_open(Dos& dos, const platform::HostPath& path) {
  OpenHandle file(dos);
  return file.open(path) == dos_error::none;
}

// The size of an open file, its position put back at the start.
std::uint64_t open_file_size(Dos& dos, DosHandle handle) {
  std::uint64_t size = 0;
  std::uint64_t start = 0;
  dos.seek(handle, 0, platform::SeekOrigin::end, size);
  dos.seek(handle, 0, platform::SeekOrigin::start, start);
  return size;
}

// The last part of a Linux path.
std::string last_part(const std::string& path) {
  return path.substr(path.find_last_of('/') + 1);
}

// One slot on: down the column, then the top of the next one. False when the
// grid has ended or the slot reached is empty.
bool step_to_next_slot(Context& p) {
  const bool on = p.file_list.step_to_next_slot();
  browser::select_slot(p, browser::cursor_slot(p));  // the screen cursor follows
  return on;
}

// Esc waiting in the keyboard; any other waiting key is dropped.
bool escape_waiting(Context& p) {
  if (!ui::key_ready(p.kit)) return false;
  return platform::key_char(ui::read_key(p.kit)) == 0x1B;
}

std::string upper(std::string text) {
  for (char& ch : text) ch = static_cast<char>(ui::to_upper(static_cast<std::uint8_t>(ch)));
  return text;
}

class TaggedCopy {
 public:
  TaggedCopy(Context& p, std::string destination)
      : p_(p), dos_(p.machine.dos()), ops_(p.file_ops), destination_(std::move(destination)) {
    destination_error_ = dos_.host_path(destination_, destination_host_);
    if (destination_host_.size() > 1 && destination_host_.back() == '/')
      destination_host_.pop_back();
  }

  Next copy_file(const std::string& name) {
    show_progress(destination_ + name);
    // The copy takes the source's real name, which its short name on the screen only stands for.
    std::string source_host;
    dos_.host_path(name, source_host);
    const platform::HostPath target{(destination_host_ == "/" ? std::string{} : destination_host_) +
                                    "/" + last_part(source_host)};
    // Never onto itself, whatever path leads there: the copy would empty the source first.
    if (bool same = false; dos_.same_file(name, target, same) == dos_error::none && same) {
      refuse_self_copy(p_);
      return Next::finish;
    }
    if (ops_.move_mode && ops_.same_drive_checked) return rename_file(name, target);
    return copy_contents(name, target);
  }

 private:
  void show_progress(const std::string& shown) {
    show_line(p_, (ops_.move_mode ? "Moving  to: " : "Copying to: ") + shown);
  }

  bool target_exists(const platform::HostPath& target) {
    std::uint8_t attr = 0;
    return dos_.get_attributes(target, attr) == dos_error::none;
  }

  Next rename_file(const std::string& name, const platform::HostPath& target) {
    if (destination_error_ != dos_error::none) {
      ui::beep(p_.kit);
      return Next::finish;
    }
    for (;;) {
      const DosError error = dos_.rename(name, target);
      if (error == dos_error::none) {
        p_.run.rescan_request = true;
        return Next::done;
      }
      if (error == dos_error::file_not_found || error == dos_error::path_not_found) {
        ui::beep(p_.kit);
        return Next::finish;
      }
      if (error == dos_error::disk_full) {
        show_no_room(p_);
        return Next::next_file;
      }
      if (!target_exists(target)) {
        show_write_error(p_, error);
        return Next::finish;
      }
      switch (ask_overwrite(p_)) {
        case Answer::yes:
          // The rename has found room for the move with this file's room counted, so it goes
          // only for a move that can be made.
          if (const DosError removed = dos_.delete_file(target); removed != dos_error::none) {
            show_write_error(p_, removed);
            return Next::finish;
          }
          show_progress(destination_ + name);
          break;
        case Answer::no:
          return Next::next_file;
        case Answer::escape:
          return Next::finish;
      }
    }
  }

  Next copy_contents(const std::string& name, const platform::HostPath& target) {
    OpenHandle source(dos_);
    if (const DosError error = source.open(name); error != dos_error::none) {
      return ask_after_not_found(p_, error);
    }
    if (destination_error_ != dos_error::none) {
      show_write_error(p_, destination_error_);
      return Next::finish;
    }
    if (target_exists(target)) {
      switch (ask_overwrite(p_)) {
        case Answer::yes:
          break;
        case Answer::no:
          return Next::next_file;
        case Answer::escape:
          return Next::finish;
      }
      if (!room_to_replace(open_file_size(dos_, source.get()), target)) {
        source.close();
        show_no_room(p_);
        return Next::next_file;
      }
    }

    platform::DosStamp stamp;
    dos_.get_file_stamp(source.get(), stamp);
    OpenHandle copy(dos_);
    if (const DosError error = copy.create(target); error != dos_error::none) {
      show_write_error(p_, error);
      return Next::finish;
    }
    ops_.ran_out_of_space = false;
    for (;;) {
      const platform::TransferResult moved =
          dos_.transfer(source.get(), copy.get(), copy_chunk_bytes);
      if (moved.read_error != dos_error::none) {
        // The source is kept whole; a copy that is not the whole file is not left behind.
        copy.close();
        source.close();
        dos_.delete_file(target);
        show_read_error(p_);
        return Next::finish;
      }
      if (moved.read == 0) break;
      if (moved.write_error != dos_error::none) {
        show_write_error(p_, moved.write_error);
        return Next::finish;
      }
      if (moved.written < moved.read) {
        ops_.ran_out_of_space = true;
        copy.close();
        source.close();
        dos_.delete_file(target);
        show_no_room(p_);
        return Next::next_file;
      }
      if (moved.read < copy_chunk_bytes) break;
    }
    if (p_.settings.new_copy_date != 1) dos_.set_file_stamp(copy.get(), stamp);
    // A move gives up its source only when the copy has reached the disk whole.
    if (const DosError error = copy.close(); error != dos_error::none) {
      show_write_error(p_, error);
      return Next::finish;
    }
    source.close();
    if (ops_.move_mode) {
      // A source that cannot go (read-only) was copied, not moved: the copy stays, the source
      // keeps its tag.
      if (dos_.delete_file(name) != dos_error::none) {
        show_skipped(p_, "File copied, NOT moved!");
        return Next::next_file;
      }
      p_.run.rescan_request = true;
    }
    return Next::done;
  }

  // Before an existing file is truncated: the source must fit into the free space of the file
  // system that holds it (which need not be the drive's) with what the old file really holds,
  // which is not its length when it is sparse.
  bool room_to_replace(std::uint64_t size, const platform::HostPath& target) {
    // Two warning beeps tell a destination that cannot be opened.
    if (!can_open(dos_, target)) {
      ui::beep(p_.kit, ui::beep_warning);
      ui::beep(p_.kit, ui::beep_warning);
    }
    // Named to DOS by the short name its directory shows for it.
    const std::string old_file =
        destination_ + dos_.short_name_of(destination_host_, last_part(target.path));
    platform::DiskSpace space;
    return dos_.free_space(old_file, space) == dos_error::none && size <= space.free_bytes;
  }

  Context& p_;
  Dos& dos_;
  FileOpsState& ops_;
  std::string destination_;       // as shown: ends in a backslash; each file's name goes behind it
  std::string destination_host_;  // the Linux directory it names
  DosError destination_error_ = dos_error::none;
};

// The destination as typed, made into a directory path: a backslash at its end, the drive
// letter upper-cased, and counted from the root when no drive is named.
std::string fix_up_destination(FileOpsState& ops, std::string text, int current_drive,
                               std::size_t& colon) {
  if (text.back() != '\\') text += '\\';
  colon = text.find(':');
  ops.drive_given = colon != std::string::npos && colon > 0;
  if (ops.drive_given) {
    char& letter = text[colon - 1];
    letter = static_cast<char>(ui::to_upper(static_cast<std::uint8_t>(letter)));
    ops.dest_drive = static_cast<std::uint8_t>(letter - 'A');
  } else {
    ops.dest_drive = static_cast<std::uint8_t>(current_drive);
    if (text.front() != '\\') text.insert(text.begin(), '\\');
  }
  return text;
}

// The current directory with a backslash on either side ("\" at the root).
std::string current_dir_path(Context& p) {
  std::string path(1, '\\');
  path += browser::get_current_dir(p);
  if (path.back() != '\\') path += '\\';
  return path;
}

void put_cursor(Context& p, browser::SlotPosition slot) {
  browser::select_slot(p, slot);
}

// The end of a copy or move: the list repainted, the bar back where it was. `at` is the slot
// the walk reached.
void finish_copy(Context& p, browser::SlotPosition remembered,
                 std::optional<browser::SlotPosition> at) {
  if (at) {
    put_cursor(p, *at);
    browser::paint_slot_state(p);
    browser::repaint_list(p);
    ui::restore_window(p.kit);
  }
  put_cursor(p, remembered);
  ui::set_cursor(p.kit);
  browser::draw_cursor_bar(p, p.settings.attr_cursor);
  p.settings.copy_in_progress = 0;
  browser::draw_status_line(p);
  browser::draw_title_line(p);
  ui::mouse_show(p.kit);
}

}  // namespace

void copy_tagged(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  FileOpsState& ops = p.file_ops;
  Dos& dos = p.machine.dos();
  ops.ran_out_of_space = false;
  const browser::SlotPosition remembered = browser::cursor_slot(p);

  s.text_attr = p.settings.attr_highlight;
  ui::set_window(s, 14, 25, 18, 72);
  ui::save_window(kit);
  ui::draw_frame(kit);
  s.win_left = 26;
  ui::put_text_at(kit, 15, 26,
                  ops.move_mode ? "Enter path to move files to:\r" : "Enter path to copy to:\r",
                  p.settings.attr_highlight);
  p.settings.copy_in_progress = 1;
  ops.dest_path = ui::InputRecord(65);
  s.cursor_row = 16;
  s.cursor_col = 26;
  ui::set_cursor(kit);
  ui::cursor_show(kit);
  // A path longer than the frame's inside (columns 26 to 71) scrolls within it.
  ui::input_line(kit, ops.dest_path, 71 - 26 + 1);
  ui::cursor_hide(kit);
  ui::restore_window(kit);
  // Enter on an empty line names no destination: nothing is copied, as with Esc.
  if (ops.dest_path.abandoned() || ops.dest_path.count() == 0) {
    finish_copy(p, remembered, std::nullopt);
    return;
  }

  ui::mouse_hide(kit);
  const int current_drive = dos.current_drive();
  std::size_t colon = 0;
  std::string destination =
      fix_up_destination(ops, std::string(ops.dest_path.text()), current_drive, colon);

  s.text_attr = p.settings.attr_highlight;
  ui::set_window(s, 1, 1, 3, 78);
  ui::save_window(kit);

  // On the current drive the destination counts from the root and is compared with the
  // current directory.
  ops.same_drive_checked = false;
  ops.same_dir = false;
  const std::string current = current_dir_path(p);
  if (!ops.drive_given || ops.dest_drive == current_drive) {
    if (ops.drive_given) destination.erase(0, colon + 1);
    if (destination.front() != '\\') destination.insert(destination.begin(), '\\');
    ops.same_dir = upper(destination) == current;
    ops.same_drive_checked = true;
  }
  // The current directory by another path: dots, links, another drive's way to it.
  if (bool same = false;
      !ops.same_dir && dos.same_file(destination, current, same) == dos_error::none && same) {
    ops.same_dir = true;
  }
  if (ops.same_dir) {
    refuse_self_copy(p);
    finish_copy(p, remembered, remembered);
    return;
  }

  put_cursor(p, remembered);
  browser::paint_slot_state(p);
  put_cursor(p, {});
  TaggedCopy copy(p, destination);
  for (;;) {
    if (!browser::next_tagged(p)) break;
    const browser::SlotPosition slot = browser::cursor_slot(p);
    if (escape_waiting(p)) break;
    const Next next = copy.copy_file(p.file_list.current_name());
    put_cursor(p, slot);
    if (next == Next::finish) break;
    if (next == Next::done) {
      browser::toggle_tag(p);
      browser::paint_slot_state(p);
    }
    if (!step_to_next_slot(p)) break;
  }
  finish_copy(p, remembered, browser::cursor_slot(p));
}

void show_disk_full(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  ui::CursorKeeper keep_cursor(kit);
  const std::uint8_t attr = s.text_attr;
  ui::set_window(s, 1, 1, 3, 78);
  ui::save_window(kit);
  ui::draw_frame(kit);
  ui::put_text_at(kit, 2, 4, " DISK FULL! Save not complete.", attr);
  ui::beep(kit, ui::beep_warning);
  ui::scroll_delay(kit);
  ui::wait_key(kit);
  ui::restore_window(kit);
}

void delete_tagged(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  FileOpsState& ops = p.file_ops;
  const browser::SlotPosition kept = browser::cursor_slot(p);

  s.text_attr = p.settings.attr_highlight;
  ui::set_window(s, 1, 1, 4, 78);
  ui::save_window(kit);
  s.text_attr = p.settings.attr_cursor;
  ui::draw_frame(kit);
  s.win_left = 3;
  ui::put_text_at(kit, 3, 3, "DELETE ALL OF THE MARK FILES !! (y/n)", p.settings.attr_highlight);
  ui::beep(kit, ui::beep_warning);
  ui::beep(kit, ui::beep_warning);
  for (;;) {
    const std::uint8_t ch = read_upper_key(p);
    if (ch == 0x1B || ch == 'N') {
      ui::restore_window(kit);
      put_cursor(p, kept);
      ui::set_cursor(kit);
      return;
    }
    if (ch == 'Y') break;
  }

  const auto framed_window = [&] {
    clear_rows(p, 1, 4, p.settings.attr_highlight);
    ui::draw_frame(kit);
  };
  put_cursor(p, {});
  ops.delete_count = 0;
  for (;;) {
    if (!browser::next_tagged(p)) break;
    const std::string name = p.file_list.current_name();
    const browser::SlotPosition slot = browser::cursor_slot(p);
    framed_window();
    s.win_left = 6;
    ui::put_text_at(kit, 2, 6, " DELETING FILE ..." + name + " Press [Esc] to abort\r",
                    p.settings.attr_highlight);
    put_cursor(p, slot);
    if (escape_waiting(p)) break;
    browser::toggle_tag(p);
    browser::paint_slot_state(p);
    if (p.machine.dos().delete_file(name) == dos_error::none) ++ops.delete_count;
    p.run.rescan_request = true;
    if (!step_to_next_slot(p)) break;
  }

  framed_window();
  std::string count = std::to_string(ops.delete_count);
  if (count.size() < 3) count.insert(0, 3 - count.size(), ' ');
  ui::put_text_at(kit, 3, 6, count + " File(s) Deleted.", p.settings.attr_highlight);
  ui::delay(kit, 90);
  ui::restore_window(kit);
  put_cursor(p, kept);
  ui::set_cursor(kit);
  browser::draw_cursor_bar(p, p.settings.attr_cursor);
}

}  // namespace lorvane::fileops
