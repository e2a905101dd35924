/*
 * Handles the output device from the menus. This covers the choice among Lpt1, Lpt2 and the typed
 * name kept in SettingsRecord, typing that name, sending one form feed to it, and printing the job
 * into a named file through JobScreen. Here, device_choice and device_name_ptr are changed only
 * together, by set_device_choice. The message boxes show for 90 hundredths of a second and close
 * on their own.
 */
#include "printmenu/output_device.h"

#include <optional>
#include <vector>

#include "browser/file_list.h"
#include "config/text_settings.h"
#include "print/code_string.h"
#include "print/output.h"
#include "printmenu/context.h"
#include "printmenu/device_list.h"
#include "printmenu/print_menu.h"
#include "printmenu/print_screens.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

using print::device_name_max;
constexpr std::uint8_t redirect_name_max = 65;
constexpr std::uint8_t error_attr = 0x4E;  // yellow on red

void move_cursor(ui::Kit& kit, int row, int col) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  ui::set_cursor(kit);
}

// Opens the current device for a form feed: a typed name that names a print queue opens that
// queue and nothing else; any other typed name is appended to, never created.
bool open_device(Context& p, platform::DosHandle& handle) {
  platform::Dos& dos = p.machine.dos();
  const std::string name = device_text(p.settings);
  // For the two ports, the name device_text gives is opened for writing as it is, with no seek to
  // the end.
  if (p.settings.device_choice != 2) {
    return dos.open(name, platform::OpenMode::write, handle) == platform::dos_error::none;
  }
  if (const auto queue = print::named_queue(dos, name)) {
    return dos.open_queue(queue->name, handle) == platform::dos_error::none;
  }
  if (dos.open(name, platform::OpenMode::write, handle) != platform::dos_error::none) return false;
  std::uint64_t end = 0;
  dos.seek(handle, 0, platform::SeekOrigin::end, end);
  return true;
}

// The names the job will read: the tagged entries of the page, or the entry under the cursor.
std::vector<std::string> job_file_names(Context& p) {
  std::vector<std::string> names;
  for (const model::FileEntry* entry : p.file_list.tagged_on_page()) {
    names.push_back(entry->short_name);
  }
  // With nothing tagged on the page, the job reads the entry under the cursor.
  if (names.empty()) names.push_back(p.file_list.current_name());
  return names;
}

// True when `target` is one of the files the job is about to read: writing it would lose the
// text before it is printed.
bool target_is_job_file(Context& p, const std::string& target) {
  for (const std::string& name : job_file_names(p)) {
    bool same = false;
    // Empty names are skipped, and a same_file call that fails counts as a different file.
    if (!name.empty() &&
        p.machine.dos().same_file(name, target, same) == platform::dos_error::none && same) {
      return true;
    }
  }
  return false;
}

// A message in the redirect window for 90 hundredths of a second.
void redirect_message(Context& p, std::string_view text) {
  ui::put_text_at(p.kit, 2, 8, text, error_attr);
  ui::beep(p.kit, ui::beep_warning);
  ui::delay(p.kit, 90);
}

void redirect_write_error(Context& p, platform::DosError error) {
  redirect_message(p, error == platform::dos_error::access_denied
                          ? "WRITE PROTECT ON / Too many Files"
                          : "WRITE ERROR!  Disk in drive? ");
}

// The redirect file exists: Y empties it, N or Esc leaves it.
bool confirm_overwrite(Context& p) {
  ui::put_text_at(p.kit, 3, 9, " File Exist!  Overwrite? (y/n)", p.kit.screen.text_attr);
  for (;;) {
    const std::uint8_t answer = ui::to_upper(platform::key_char(ui::read_key(p.kit)));
    if (answer == 'Y') return true;
    // Any other key is ignored, and the question stays on screen.
    if (answer == 'N' || answer == 0x1B) return false;
  }
}

}  // namespace

void show_output_is_input(Context& p) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  open_framed_box(kit, 7, 20, 11, 57, error_attr);
  ui::put_text_at(kit, 9, 22, "The output file is to be printed!", error_attr);
  ui::beep(kit, ui::beep_warning);
  ui::delay(kit, 90);
  ui::restore_window(kit);
}

void store_device_name(SettingsRecord& settings, std::string_view text) {
  // Byte 1 holds the length, the text starts at byte 2, and a zero follows it. "PRN" sets byte 1
  // to 3, bytes 2 to 4 to its letters and byte 5 to 0.
  text = text.substr(0, device_name_max);
  settings.device_name[1] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    settings.device_name[2 + i] = static_cast<std::uint8_t>(text[i]);
  }
  settings.device_name[2 + text.size()] = 0;
}

void set_device_choice(SettingsRecord& settings, std::uint8_t choice) {
  static constexpr std::uint16_t codes[] = {device_ptr_lpt1, device_ptr_lpt2, device_ptr_named};
  // Any choice above 2 becomes 2, so the table lookup stays within its three entries.
  settings.device_choice = choice >= 2 ? 2 : choice;
  settings.device_name_ptr = codes[settings.device_choice];
}

void select_next_device(Context& p) {
  SettingsRecord& settings = p.settings;
  set_device_choice(settings, settings.device_choice >= 2 ? 0 : settings.device_choice + 1);
  // The device is not opened to try it (nothing came of that but the wait on a print server
  // that does not answer, which would hold the screen): the print server is asked for its
  // queues in the background instead, for the list that shows them.
  p.machine.dos().ask_printer_queues();
}

void reselect_device(Context& p) {
  // Three steps return to the same choice (1 → 2 → 0 → 1), with device_name_ptr set again and the
  // queues asked for on each step.
  for (int i = 0; i < 3; ++i) select_next_device(p);
}

void enter_device_name(Context& p) {
  ui::Kit& kit = p.kit;
  SettingsRecord& settings = p.settings;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  open_framed_box(kit, 12, 20, 19, 62, settings.attr_normal);
  kit.screen.win_left = 21;
  ui::put_text_at(kit, 13, 21,
                  "Input the output device here.\rExample: PRN      FILENAME     COM1\r\r\r\r"
                  "If a FILE, will APPEND to it.",
                  settings.attr_normal);
  {
    // The field is cleared under its own window keeper, so the box's window is in force again for
    // the input.
    const ui::WindowKeeper field(kit);
    clear_area(kit, 16, 21, 16, 61, settings.attr_highlight);
  }
  kit.screen.text_attr = settings.attr_highlight;
  move_cursor(kit, 16, 21);
  ui::cursor_show(kit);
  ui::InputRecord record(static_cast<std::uint8_t>(device_name_max));
  ui::input_line(kit, record);
  // An abandoned input keeps the old name.
  if (!record.abandoned()) store_device_name(settings, record.text());
  ui::restore_window(kit);
  ui::cursor_hide(kit);
}

void show_device_failure(Context& p, int row, int col, int width, std::uint8_t attr) {
  put_plain_text(p.kit, row, col, width, p.machine.dos().device_failure(), attr);
}

void send_form_feed_now(Context& p) {
  platform::Dos& dos = p.machine.dos();
  platform::DosHandle handle = 0;
  // When the device cannot be opened nothing is written, but the message is still shown.
  if (open_device(p, handle)) {
    const auto bytes = printer::code_bytes(p.settings.code_formfeed);
    std::size_t done = 0;
    dos.write(handle, bytes.data(), bytes.size(), done);
    dos.close(handle);
  }
  show_form_feed_sent(p);
}

void redirect_to_file(Context& p) {
  ui::Kit& kit = p.kit;
  SettingsRecord& settings = p.settings;
  const std::uint8_t single_sheet = settings.single_sheet;
  // Single-sheet mode is off for the redirected job, and the value is put back at the end on every
  // path.
  settings.single_sheet = 0;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  // The file list's cursor place is saved so the job screen starts from it rather than from the
  // name field.
  const browser::SlotPosition list_slot{kit.screen.cursor_row, kit.screen.cursor_col};
  const auto at_list_cursor = [&] {
    kit.screen.cursor_row = list_slot.row;
    kit.screen.cursor_col = list_slot.col;
  };

  open_framed_box(kit, 0, 0, 4, 79, kit.screen.text_attr);
  bool window_open = true;
  ui::put_text_at(kit, 0, 2, " Enter Filename to Redirect: > to:", kit.screen.text_attr);
  kit.screen.text_attr = settings.attr_today;
  move_cursor(kit, 2, 1);
  ui::cursor_show(kit);
  ui::InputRecord record(redirect_name_max);
  ui::input_line(kit, record);
  ui::cursor_hide(kit);

  const std::string name(record.text());
  at_list_cursor();
  if (!name.empty()) {
    platform::Dos& dos = p.machine.dos();
    std::uint8_t attr = 0;
    bool go = false;
    // When the name's attributes cannot be read, it is taken as a new file and the job runs
    // without asking.
    if (dos.get_attributes(name, attr) != platform::dos_error::none) {
      go = true;
    } else if (target_is_job_file(p, name)) {
      redirect_message(p, "That file is to be printed: choose another name.");
    } else {
      go = confirm_overwrite(p);
    }
    if (go) {
      at_list_cursor();
      JobScreen screen(p, true);
      // Closes the redirect window once the job has opened its output. window_open stops the
      // second restore at the end.
      screen.on_open = [&] {
        ui::restore_window(kit);
        window_open = false;
        at_list_cursor();
      };
      const print::JobResult result = screen.run(print::OutputTarget::dos_file(name));
      if (result.status == print::JobStatus::not_opened) {
        redirect_write_error(p, result.open_error);
      } else {
        // The rescan request lets the file list show the file the job wrote.
        p.run.rescan_request = true;
      }
    }
  }
  if (window_open) ui::restore_window(kit);
  settings.single_sheet = single_sheet;
}

void show_not_text_file(Context& p) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  open_box(kit, 7, 20, 11, 53, p.settings.attr_highlight);
  kit.screen.text_attr = p.settings.attr_mark;
  ui::draw_frame(kit);
  ui::put_text_at(kit, 9, 22, "Not a Valid Text File!", p.settings.attr_highlight);
  ui::beep(kit, ui::beep_warning);
  ui::delay(kit, 90);
  ui::restore_window(kit);
}

}  // namespace lorvane::printmenu
