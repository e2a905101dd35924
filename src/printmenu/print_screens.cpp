/*
 * Puts a print job on the file screen. JobScreen is the job runner's host: next_item hands out the
 * tagged entries one at a time, each with its copy count shown on row 0. When nothing is tagged,
 * or Ctrl-P asked for a range, it hands out the file under the cursor once, after a confirmation.
 * FormatScreen answers the formatter's questions and keeps the page number and progress bar in the
 * status window that file_started draws. run_print runs a JobScreen to the device and then brings
 * back the file screen at the slot recorded when the JobScreen was built.
 */
#include "printmenu/print_screens.h"

#include <algorithm>

#include "browser/file_screen.h"
#include "browser/screen_numbers.h"
#include "config/file_encodings.h"
#include "config/queue_choices.h"
#include "printmenu/context.h"
#include "printmenu/inspect.h"
#include "printmenu/output_device.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

using browser::SlotPosition;
namespace abort_code = print::abort_code;
using ui::clear_area;
using ui::open_framed_box;
using ui::WindowKeeper;

constexpr std::uint8_t status_attr = 0x07;
constexpr std::uint8_t not_ready_attr = 0x40;
// The line input for a typed name takes this many characters, from column 2 of a box spanning
// columns 1 to 69.
constexpr std::size_t typed_name_max = 65;
// Page numbers take up to ten positions on the screen.
constexpr int max_page_digits = 10;

SlotPosition cursor_slot(const Context& p) {
  return browser::cursor_slot(p);
}

void set_cursor_slot(Context& p, SlotPosition slot) {
  browser::select_slot(p, slot);
}

void move_cursor(ui::Kit& kit, int row, int col) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  ui::set_cursor(kit);
}

// "Copies:" and the count of the tagged entry under the cursor on row 0, as the file screen
// shows it.
std::int16_t show_copies(Context& p) {
  ui::CursorKeeper keep(p.kit);
  const WindowKeeper window(p.kit);
  const std::uint8_t count = p.file_list.copies();
  // The count is written from column 9, so clearing up to column 16 wipes any digits that an
  // earlier, longer count left behind.
  clear_area(p.kit, 0, 0, 0, 16, p.settings.attr_mark);
  ui::put_text_at(p.kit, 0, 1, "Copies:", p.settings.attr_mark);
  move_cursor(p.kit, 0, 9);
  browser::put_number(p.kit, count, 5, false);
  return count;
}

void show_status_window(Context& p, const std::string& name, bool redirect) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  clear_area(kit, 1, 1, 3, 78, status_attr);
  ui::draw_frame(kit);
  ui::set_window(kit.screen, 0, 0, 24, 79);
  ui::put_text_at(kit, 2, 45,
                  redirect ? " Writing.. Press [Esc] to abort" : " Printing. Press [Esc] to abort",
                  status_attr);
  // A typed name may be long: it stops short of the page number.
  ui::put_text_at(kit, 2, 3, std::string_view(name).substr(0, 16), status_attr);
  // This label covers columns 20 to 29, so FormatScreen's default page_col of 30 puts the page
  // number just after it. The name, cut to 16 characters from column 3, ends at column 18.
  ui::put_text_at(kit, 2, 20, " PAGE # : ", status_attr);
}

// The bar back where the job found it, and the lines of the file screen that the job covered.
void back_to_file_screen(Context& p, SlotPosition screen_slot) {
  // If the job left the cursor on a file row, that slot is repainted in its plain state before the
  // bar returns to the start slot.
  const SlotPosition at = cursor_slot(p);
  if (at.row >= browser::slot_top_row && at.row <= browser::slot_bottom_row) {
    browser::paint_slot_state(p);
  }
  set_cursor_slot(p, screen_slot);
  browser::draw_cursor_bar(p, p.settings.attr_cursor);
  {
    ui::CursorKeeper keep(p.kit);
    clear_area(p.kit, 1, 1, 1, 64, p.settings.attr_normal);
    ui::set_window(p.kit.screen, 0, 0, 24, 79);
  }
  browser::draw_menu_and_status(p);
  browser::draw_title_line(p);
  // The start slot is selected again after the redraws, so it is the selected slot when run_print
  // goes on.
  set_cursor_slot(p, screen_slot);
}

void report_not_ready(Context& p, SlotPosition screen_slot) {
  ui::Kit& kit = p.kit;
  {
    ui::CursorKeeper keep(kit);
    clear_area(kit, 1, 1, 3, 78, not_ready_attr);
    ui::set_window(kit.screen, 0, 0, 24, 79);
    ui::put_text_at(kit, 2, 2, " Printer not ready. Press a key", not_ready_attr);
    // The device's reason is shown from column 34 and is 44 cells wide, so it ends at column 77,
    // inside the cleared rows.
    show_device_failure(p, 2, 34, 44, not_ready_attr);
  }
  ui::beep(kit, ui::beep_warning);
  // Keys typed during the job are flushed so that the report waits for a fresh key.
  ui::flush_keys(kit);
  ui::wait_key(kit);
  ui::mouse_wait_release(kit);
  back_to_file_screen(p, screen_slot);
}

}  // namespace

void ProgressBar::start(std::uint64_t file_size) {
  // Example: a 7400-byte file gives 100 bytes per step. A file under 74 bytes, or an empty one,
  // gives 0, which is raised to 1 so that advance never divides by zero.
  unit = std::max<std::uint64_t>(1, file_size / steps);
  count = 0;
  length = 1;
  drawn = false;
}

bool ProgressBar::advance(std::uint64_t bytes) {
  // Bytes carry over between blocks. With a unit of 100, a count of 30 plus 250 new bytes makes
  // 280: two steps are added and 80 is kept. The length stops at 74.
  count += bytes;
  const std::uint64_t whole = count / unit;
  count -= whole * unit;
  const int before = length;
  length = static_cast<int>(std::min<std::uint64_t>(steps, length + whole));
  return length != before;
}

bool FormatScreen::input_waiting() {
  return kit_.machine.key_waiting();
}

std::optional<std::uint8_t> FormatScreen::check_abort(bool counting) {
  ui::Kit& kit = kit_;
  // With no key waiting the caller gets nothing. Any key other than Esc is consumed and answered
  // with go_on. Esc while counting drops the file without asking.
  if (!kit.machine.key_waiting()) return std::nullopt;
  const platform::KeyCode key = kit.machine.read_key();
  if (key != platform::key::escape) return abort_code::go_on;
  if (counting) return abort_code::this_file;
  std::uint8_t answer_code = abort_code::go_on;
  ui::CursorKeeper keeper(kit);
  const WindowKeeper window(kit);
  kit.screen.text_attr = kit.settings.attr_highlight;
  ui::set_window(kit.screen, 11, 0, 13, 79);
  ui::save_window(kit);
  ui::draw_frame(kit);
  ui::put_text_at(kit, 12, 10, "[Esc] Abort ALL     [T]his file  or     [C]ontinue",
                  kit.settings.attr_highlight);
  ui::delay(kit, 50);
  // Only Esc, C or T (in either case) end the prompt; any other key is read and ignored.
  for (;;) {
    const std::uint8_t answer = ui::to_upper(platform::key_char(kit.machine.read_key()));
    if (answer == 0x1B) {
      answer_code = abort_code::all;
      break;
    }
    if (answer == 'C') break;
    if (answer == 'T') {
      answer_code = abort_code::this_file;
      ui::beep(kit, ui::beep_warning);
      break;
    }
  }
  ui::restore_window(kit);
  return answer_code;
}

void FormatScreen::page_started(std::uint64_t page) {
  ui::CursorKeeper keeper(kit_);
  kit_.screen.cursor_row = static_cast<std::uint8_t>(page_row);
  kit_.screen.cursor_col = static_cast<std::uint8_t>(page_col);
  // put_count returns the cells it filled. Example: after 1234567 (seven cells), page 5 in a
  // five-cell field leaves two cells, which the loop blanks.
  const int cells = browser::put_count(kit_, page, page_digits, max_page_digits);
  // A shorter number than the one before (the pages skipped before a range count from 1 again)
  // leaves none of its digits behind.
  for (int cell = cells; cell < page_cells_; ++cell) {
    ui::put_cell(kit_, ' ', ui::cell_offset(kit_.screen));
    ui::cursor_advance(kit_);
  }
  page_cells_ = cells;
}

void FormatScreen::new_page_field(std::uint64_t page) {
  page_cells_ = 0;
  page_started(page);
}

bool FormatScreen::write_failed() {
  ui::Kit& kit = kit_;
  bool again = false;
  ui::CursorKeeper keeper(kit);
  const WindowKeeper window(kit);
  ui::set_window(kit.screen, 5, 20, 7, 60);
  ui::save_window(kit);
  ui::draw_frame(kit);
  // Esc returns false and C returns true; any other key is ignored. The saved window is restored
  // either way.
  ui::put_text_at(kit, 6, 22, "Print Error!  [C]ontinue    [Esc] ", kit.screen.text_attr);
  for (;;) {
    const std::uint8_t answer = ui::to_upper(platform::key_char(kit.machine.read_key()));
    if (answer == 0x1B) break;
    if (answer == 'C') {
      again = true;
      break;
    }
  }
  ui::restore_window(kit);
  return again;
}

bool FormatScreen::single_sheet_pause(std::uint64_t sheet) {
  ui::Kit& kit = kit_;
  ui::CursorKeeper keep(kit);
  const WindowKeeper window(kit);
  const std::uint8_t attr = kit.settings.attr_highlight;
  open_framed_box(kit, 7, 7, 18, 63, attr);
  // The left edge is set to column 9, so each carriage return in the text starts the next row at
  // column 9.
  kit.screen.win_left = 9;
  const std::string bar(34, '\xB0');
  ui::put_text_at(kit, 8, 9,
                  bar + "\rS I N G L E   S H E E T   F E E D\r" + bar +
                      "\r\rInsert page:       and press a key.",
                  attr);
  move_cursor(kit, 12, 21);
  // Up to six digits, a blank short of "and".
  browser::put_count(kit, sheet, 5, 6);

  const platform::KeyCode key = ui::wait_key(kit);
  // A mouse answer always goes on; a key goes on unless its scan code is 0x01. Only a mouse answer
  // waits for the button to be released.
  const bool go = !kit.keys.key_waiting || platform::key_scan(key) != 0x01;
  if (!kit.keys.key_waiting) ui::mouse_wait_release(kit);
  ui::restore_window(kit);
  ui::cursor_hide(kit);
  return go;
}

void FormatScreen::progress(std::uint64_t bytes, bool skipping) {
  ui::Kit& kit = kit_;
  const SettingsRecord& settings = kit.settings;
  ui::CursorKeeper keep(kit);
  const WindowKeeper window(kit);
  ui::set_window(kit.screen, 0, 0, 24, 79);
  if (!bar.drawn) {
    bar.drawn = true;
    // The empty bar is one end cell, 74 step cells and another end cell, covering columns 2 to 77.
    // It is drawn once per file, because start clears drawn.
    const std::string empty = "\xB0" + std::string(ProgressBar::steps, '\xB2') + "\xB0";
    ui::put_text_at(kit, 3, 2, empty, settings.attr_normal);
  }
  bar.advance(bytes);
  // The filled part starts at column 3: length n gives n step cells plus one head cell. While
  // pages are skipped it uses the normal attribute; otherwise it uses the mouse pointer's
  // attribute.
  const std::string filled = std::string(static_cast<std::size_t>(bar.length), '\xC4') + "\xDB";
  ui::put_text_at(kit, 3, 3, filled, skipping ? settings.attr_normal : settings.mouse_pointer[0]);
}

print::PrintItem JobScreen::item_for(const std::string& name, std::int16_t copies) {
  platform::Dos& dos = p_.machine.dos();
  print::PrintItem item;
  // A name that leads nowhere keeps an empty path, which the job cannot open.
  if (dos.host_path(name, item.path) != platform::dos_error::none) item.path.clear();
  item.name = name;
  item.copies = copies;
  item.encoding = config::chosen_encoding(p_.text_settings, dos, name);
  return item;
}

// The next tagged entry of the page, or the file under the cursor when none was tagged. None
// when the job is finished or cancelled.
std::optional<print::PrintItem> JobScreen::next_item() {
  Context& p = p_;
  if (single_file_job_) return std::nullopt;
  if (!range_request_) {
    // output_opened resets the slot, so every search after the first resumes from the slot saved
    // below.
    if (tagged_found_) set_cursor_slot(p, resume_slot_);
    if (browser::next_tagged(p)) {
      const std::int16_t copies = show_copies(p);
      print::PrintItem item = item_for(p.file_list.current_name(), copies);
      item.path = p.file_list.host_path(*p.file_list.at_cursor());
      // The entry is untagged and repainted, and the slot below it becomes resume_slot_ for the
      // next call.
      browser::toggle_tag(p);
      browser::paint_slot_state(p);
      browser::move_down(p);
      resume_slot_ = cursor_slot(p);
      tagged_found_ = true;
      return item;
    }
    // Once tagged entries were printed and none remain, the job ends. Only when no tag was found,
    // or a range was requested, does the file under the cursor follow.
    if (tagged_found_) return std::nullopt;
  }
  browser::paint_slot_state(p);
  set_cursor_slot(p, screen_slot_);
  const model::FileEntry* entry = p.file_list.at_cursor();
  const std::string listed = p.file_list.current_name();
  std::string name = listed;
  std::optional<print::PageRange> range;
  // Writing into a file skips both the confirmation and the range. Esc in either of them ends the
  // job with no item.
  if (!redirect_) {
    if (!confirm_print_file(p, name)) return std::nullopt;
    if (range_request_ && !(range = ask_page_range(p))) return std::nullopt;
  }
  single_file_job_ = true;
  print::PrintItem item = item_for(name, 1);
  // The entry under the cursor is named by its real name; a typed name goes through DOS.
  if (entry != nullptr && name == listed) item.path = p.file_list.host_path(*entry);
  item.range = range;
  return item;
}

// The cursor slot is read here, before the job moves anything; back_to_file_screen returns the bar
// to it.
JobScreen::JobScreen(Context& p, bool redirect)
    : p_(p),
      format_(p.kit),
      redirect_(redirect),
      range_request_(p.run.print_range_request),
      screen_slot_(cursor_slot(p)) {}

print::JobResult JobScreen::run(const print::OutputTarget& target) {
  const config::SavedQueueChoices choices(p_.text_settings);
  return print::run_job({p_.settings, target, redirect_}, {p_.machine.dos(), p_.machine, choices},
                        *this, format_);
}

void JobScreen::output_opened() {
  if (on_open) on_open();
  set_cursor_slot(p_, {});
}

void JobScreen::file_inspected(const print::PrintItem& item, const print::Inspection* result) {
  p_.print_menu.inspect_quiet = true;
  show_inspection(p_, item.name, result);
}

void JobScreen::output_is_input(const print::PrintItem&) {
  show_output_is_input(p_);
}

void JobScreen::file_started(const print::PrintItem& item, std::uint64_t size) {
  // The status window is drawn blank before the page field is filled. The field starts at page 1,
  // or at the first page of a range.
  format_.bar.start(size);
  show_status_window(p_, item.name, redirect_);
  format_.new_page_field(item.range ? item.range->first : 1);
}

void JobScreen::file_unreadable(const print::PrintItem&) {
  ui::beep(p_.kit, ui::beep_warning);
}

void JobScreen::job_failed() {
  ui::beep(p_.kit, ui::beep_warning);
}

void run_print(Context& p) {
  JobScreen screen(p, false);
  p.kit.screen.text_attr = p.settings.attr_highlight;
  const print::JobResult result = screen.run(print::OutputTarget::device());
  if (result.status == print::JobStatus::not_opened) ui::beep(p.kit, ui::beep_warning);
  ui::beep(p.kit, ui::beep_normal);
  // A range request serves one print only, so the next print is an ordinary one.
  p.run.print_range_request = false;
  back_to_file_screen(p, screen.screen_slot());
  // The file screen is restored first; the not-ready report then appears over it and restores it
  // once more.
  if (result.status == print::JobStatus::not_opened || result.status == print::JobStatus::failed) {
    report_not_ready(p, screen.screen_slot());
  }
}

bool confirm_print_file(Context& p, std::string& name) {
  ui::Kit& kit = p.kit;
  const int row = kit.screen.cursor_row;
  const int col = kit.screen.cursor_col;
  const WindowKeeper window(kit);
  open_framed_box(kit, row - 1, col - 1, row + 1, col + 13, p.settings.attr_highlight);
  ui::put_text_at(kit, row, col, name, p.settings.attr_highlight);
  ui::cursor_show(kit);

  bool go = true;
  const platform::KeyCode key = ui::wait_key(kit);
  if (!kit.keys.key_waiting) {
    go = kit.mouse.left_down == 1;
    ui::mouse_wait_release(kit);
  } else if (key == platform::key::escape) {
    go = false;
  } else if (key != platform::key::enter) {
    // Another name: the key is its first character.
    kit.keys.pending_key = platform::key_char(key);
    name.clear();
    // The small box comes down and a wider one takes the new name. If the input is abandoned, the
    // print is cancelled.
    ui::restore_window(kit);
    open_framed_box(kit, row - 1, 1, row + 1, 69, p.settings.attr_highlight);
    move_cursor(kit, row, 2);
    ui::InputRecord record(typed_name_max);
    input_line(kit, record);
    go = !record.abandoned();
    if (go) name = std::string(record.text());
  }
  // The cursor goes back to where it was, whether the name was kept, replaced or cancelled.
  ui::restore_window(kit);
  ui::cursor_hide(kit);
  ui::flush_keys(kit);
  move_cursor(kit, row, col);
  return go;
}

std::optional<print::PageRange> ask_page_range(Context& p) {
  ui::Kit& kit = p.kit;
  std::optional<print::PageRange> range;
  ui::CursorKeeper keep(kit);
  const WindowKeeper window(kit);
  const std::uint8_t attr = p.settings.attr_highlight;
  open_framed_box(kit, 10, 25, 15, 55, attr);

  // One number: nothing when Esc abandoned it; an empty entry is told apart from a typed 0.
  // Pages are counted past 65535, so the entry takes as many digits as the status window shows.
  struct Entry {
    bool empty = false;
    std::uint64_t value = 0;
  };
  const auto ask = [&](int row, std::string_view label) -> std::optional<Entry> {
    for (;;) {
      {
        // The label, the digits and the cursor after them.
        const WindowKeeper inner(kit);
        // Columns 27 to 51 are cleared: 14 cells of label plus 10 of digits, inside the box's
        // columns 25 to 55. This happens on every retry, so a rejected entry is wiped.
        clear_area(kit, row, 27, row, 27 + 14 + max_page_digits, attr);
      }
      ui::put_text_at(kit, row, 27, label, attr);
      ui::set_cursor(kit);
      ui::cursor_show(kit);
      ui::InputRecord record(max_page_digits);
      input_line(kit, record);
      ui::cursor_hide(kit);
      if (record.abandoned()) return std::nullopt;
      // Input containing any non-digit beeps and is asked for again. Ten digits at most stay below
      // ten billion, well within 64 bits.
      if (record.count() == 0) return Entry{true, 0};
      const std::string_view text = record.text();
      if (std::all_of(text.begin(), text.end(), [](char ch) { return ch >= '0' && ch <= '9'; })) {
        std::uint64_t value = 0;
        for (const char ch : text) value = value * 10 + static_cast<std::uint64_t>(ch - '0');
        return Entry{false, value};
      }
      ui::beep(kit, ui::beep_warning);
    }
  };

  if (const auto first = ask(11, "Start at page:")) {
    // An empty start, or a start of 0, becomes page 1.
    const std::uint64_t start = first->empty ? 1 : std::max<std::uint64_t>(first->value, 1);
    for (;;) {
      // Esc here cancels the whole range. An empty last page prints only the start page. A last
      // page below the start is asked for again: with a start of 5, a last page of 3 repeats the
      // question.
      const auto last = ask(14, "Last page    :");
      if (!last) break;
      const std::uint64_t value = last->empty ? start : last->value;
      if (value < start) continue;
      range = print::PageRange{start, value};
      break;
    }
  }
  ui::restore_window(kit);
  ui::mouse_show(kit);
  return range;
}

}  // namespace lorvane::printmenu
