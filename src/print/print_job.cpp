#include "print/print_job.h"

#include <algorithm>

#include "browser/file_screen.h"
#include "print/code_string.h"
#include "print/line_formatter.h"
#include "print/page_header.h"
#include "printmenu/inspect.h"
#include "printmenu/output_device.h"
#include "printmenu/screen_numbers.h"
#include "shell/program.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::print {

namespace {

using browser::SlotPosition;
using ui::clear_area;
using ui::open_framed_box;
using ui::WindowKeeper;

constexpr std::uint8_t status_attr = 0x07;
constexpr std::uint8_t not_ready_attr = 0x40;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t form_feed = 0x0C;
constexpr std::size_t typed_name_max = 65;

enum class CopyEnd : std::uint8_t { file_done, job_ends };

SlotPosition cursor_slot(const Program& p) {
  return {p.kit.screen.cursor_row, p.kit.screen.cursor_col};
}

void set_cursor_slot(Program& p, SlotPosition slot) {
  p.kit.screen.cursor_row = slot.row;
  p.kit.screen.cursor_col = slot.col;
}

void move_cursor(ui::Kit& kit, int row, int col) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  ui::set_cursor(kit);
}

void close_input(Program& p) {
  PrintState& s = p.print;
  if (!s.input_handle) return;
  p.machine.dos().close(*s.input_handle);
  s.input_handle.reset();
}

// Closes the input file on every way out of a copy.
class InputCloser {
 public:
  explicit InputCloser(Program& p) : p_(p) {}
  ~InputCloser() { close_input(p_); }
  InputCloser(const InputCloser&) = delete;
  InputCloser& operator=(const InputCloser&) = delete;

 private:
  Program& p_;
};

// "Copies:" and the count of the tagged entry under the cursor on row 0, as the file screen
// shows it.
std::int16_t show_copies(Program& p) {
  ui::CursorKeeper keep(p.kit);
  const WindowKeeper window(p.kit);
  const std::uint8_t count = browser::copies_slot(p);
  clear_area(p.kit, 0, 0, 0, 16, p.settings.attr_mark);
  ui::put_text_at(p.kit, 0, 1, "Copies:", p.settings.attr_mark);
  move_cursor(p.kit, 0, 9);
  printmenu::put_number(p.kit, count, 5, false);
  return count;
}

void show_status_window(Program& p) {
  ui::Kit& kit = p.kit;
  PrintState& s = p.print;
  ui::CursorKeeper keep(kit);
  clear_area(kit, 1, 1, 3, 78, status_attr);
  ui::draw_frame(kit);
  ui::set_window(kit.screen, 0, 0, 24, 79);
  ui::put_text_at(
      kit, 2, 45,
      s.redirect_mode ? " Writing.. Press [Esc] to abort" : " Printing. Press [Esc] to abort",
      status_attr);
  // A typed name may be long: it stops short of the page number.
  ui::put_text_at(kit, 2, 3, std::string_view(s.file_name).substr(0, 16), status_attr);
  ui::put_text_at(kit, 2, 20, " PAGE # : ", status_attr);
  move_cursor(kit, 2, 30);
  printmenu::put_number(kit, s.format.start_page, 5, false);
}

// The formatter's per-file fields, fresh for each file and each copy.
void reset_for_file(FormatState& f) {
  f.page_number = 1;
  f.range_done = false;
  f.skipping = f.range_active && f.start_page > 1;
  f.line_number = 1;
  // A new file starts at the left edge with nothing carried over from the file before.
  f.line_used = 0;
  f.pending_skip = 0;
  f.held_bytes = 0;
  f.lead_pending = false;
  f.range_ended_by_feed = false;
  f.blank_run = 0;
  f.after_lf = false;
  f.last_char = 0;
  f.page_empty = false;
}

// One copy of the current file.
CopyEnd print_copy(Program& p) {
  PrintState& s = p.print;
  FormatState& f = s.format;
  const SettingsRecord& settings = p.settings;
  platform::Dos& dos = p.machine.dos();

  s.progress.start(0);
  s.job.first_sheet = true;
  s.job.sheet_count = 1;
  if (settings.delete_left_margin == 1 && !f.preview) {
    p.print_menu.inspect_quiet = true;
    printmenu::inspect_file(p);
  }
  reset_for_file(f);

  // Appending to the file being read would feed the output back in without end.
  if (!s.output_file.empty() && printmenu::same_file(p, s.output_file, s.file_name)) {
    printmenu::show_output_is_input(p);
    return CopyEnd::job_ends;
  }
  InputCloser closer(p);
  platform::DosHandle handle = 0;
  if (dos.open(s.file_name, platform::OpenMode::read, handle) != platform::dos_error::none) {
    ui::beep(p.kit, ui::beep_warning);
    return CopyEnd::job_ends;
  }
  s.input_handle = handle;
  std::uint64_t size = 0;
  dos.seek(handle, 0, platform::SeekOrigin::end, size);
  std::uint64_t start = 0;
  dos.seek(handle, 0, platform::SeekOrigin::start, start);
  s.progress.start(size);
  platform::DosStamp stamp;
  dos.get_file_stamp(handle, stamp);

  if (!f.preview) {
    read_today(p.machine, s.dates);
    read_clock(p.machine, s.dates.time);
    show_status_window(p);
  }
  // The file before left characters on its last line: this one begins on a line of its own.
  if (f.line_open) {
    s.out.emit_byte(carriage_return);
    s.out.emit_byte(line_feed);
    f.line_open = false;
  }
  f.page_lines = 1;
  if (settings.header_off == 0) {
    print_header(s.out, settings, s.file_name, s.dates, stamp);
    f.page_lines = header_lines;
  }
  if (settings.single_sheet == 1 && !f.preview && !single_sheet_pause(p)) {
    ui::beep(p.kit, ui::beep_warning);
    return CopyEnd::job_ends;
  }
  f.file_start = true;
  if (!write_output(p)) return CopyEnd::job_ends;
  f.wrapped = false;

  FormatContext context{p.kit, f, s.job, s.out};
  bool read_failed = false;
  for (;;) {
    std::size_t got = 0;
    if (dos.read(handle, s.input.data(), s.input.size(), got) != platform::dos_error::none) {
      read_failed = true;
      break;
    }
    if (got == 0) break;
    format_block(context, std::span<const std::uint8_t>(s.input.data(), got));
    if (s.job.write_failed || f.range_done || f.abort_state != abort_code::go_on) break;
  }
  finish_file(context);
  if (read_failed || s.job.write_failed) {
    ui::beep(p.kit, ui::beep_warning);
    return CopyEnd::job_ends;
  }
  if (!f.range_done && f.abort_state == abort_code::all) {
    send_form_feed(p);
    write_output(p);
    return CopyEnd::job_ends;
  }
  close_input(p);

  if (!s.redirect_mode && !f.range_ended_by_feed) {
    s.out.emit_byte(carriage_return);
    if (!write_output(p)) return CopyEnd::job_ends;
  }
  const bool no_closing_feed = f.last_char == form_feed || f.page_empty ||
                               f.abort_state == abort_code::at_sheet_pause || f.page_lines == 0 ||
                               (s.redirect_mode && settings.redirect_codes_off == 1);
  if (!no_closing_feed) {
    send_form_feed(p);
    if (!write_output(p)) return CopyEnd::job_ends;
  }
  return CopyEnd::file_done;
}

// The next tagged entry of the page, or the file under the cursor when none was tagged. False
// when the job is finished or cancelled.
bool choose_next_file(Program& p) {
  PrintState& s = p.print;
  if (!s.format.range_active) {
    if (browser::next_tagged(p)) {
      // A sheet refused in the file before does not keep the end code from this job.
      s.format.abort_state = abort_code::go_on;
      s.job_copies = show_copies(p);
      s.file_name = browser::current_name_text(p.file_list);
      browser::toggle_tag(p);
      browser::paint_slot_state(p);
      browser::move_down(p);
      s.resume_slot = cursor_slot(p);
      s.tagged_found = true;
      return true;
    }
    if (s.tagged_found) return false;
  }
  browser::paint_slot_state(p);
  set_cursor_slot(p, s.screen_slot);
  browser::read_screen_name(p);
  s.file_name = browser::current_name_text(p.file_list);
  if (!s.redirect_mode) {
    if (!confirm_print_file(p)) return false;
    if (s.format.range_active && !ask_page_range(p)) return false;
  }
  s.single_file_job = true;
  s.job_copies = 1;
  return true;
}

// The bar back where the job found it, and the lines of the file screen that the job covered.
void back_to_file_screen(Program& p) {
  PrintState& s = p.print;
  const SlotPosition at = cursor_slot(p);
  if (at.row >= browser::slot_top_row && at.row <= browser::slot_bottom_row) {
    browser::paint_slot_state(p);
  }
  set_cursor_slot(p, s.screen_slot);
  browser::draw_cursor_bar(p, p.settings.attr_cursor);
  {
    ui::CursorKeeper keep(p.kit);
    clear_area(p.kit, 1, 1, 1, 64, p.settings.attr_normal);
    ui::set_window(p.kit.screen, 0, 0, 24, 79);
  }
  browser::draw_menu_and_status(p);
  browser::draw_title_line(p);
  set_cursor_slot(p, s.screen_slot);
}

void report_not_ready(Program& p) {
  ui::Kit& kit = p.kit;
  {
    ui::CursorKeeper keep(kit);
    clear_area(kit, 1, 1, 3, 78, not_ready_attr);
    ui::set_window(kit.screen, 0, 0, 24, 79);
    ui::put_text_at(kit, 2, 2, " Printer not ready. Press a key", not_ready_attr);
    printmenu::show_device_failure(p, 2, 34, 44, not_ready_attr);
  }
  ui::beep(kit, ui::beep_warning);
  ui::flush_keys(kit);
  ui::wait_key(kit);
  ui::mouse_wait_release(kit);
  back_to_file_screen(p);
}

}  // namespace

std::size_t DosPort::write(std::span<const std::uint8_t> bytes) {
  if (held_.size() + bytes.size() > capacity && !flush()) return 0;
  if (bytes.size() >= capacity) return write_through(bytes);
  if (held_.capacity() < capacity) held_.reserve(capacity);
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  return bytes.size();
}

bool DosPort::flush() {
  if (held_.empty()) return true;
  const std::size_t done = write_through(held_);
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(done));
  return held_.empty();
}

void DosPort::detach() {
  held_.clear();
  dos = nullptr;
}

std::size_t DosPort::write_through(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  if (dos == nullptr || dos->write(handle, bytes.data(), bytes.size(), done) != 0) return 0;
  return done;
}

void ProgressBar::start(std::uint64_t file_size) {
  unit = std::max<std::uint64_t>(1, file_size / steps);
  count = 0;
  length = 1;
  drawn = false;
}

bool ProgressBar::advance(std::uint64_t bytes) {
  count += bytes;
  const std::uint64_t whole = count / unit;
  count -= whole * unit;
  const int before = length;
  length = static_cast<int>(std::min<std::uint64_t>(steps, length + whole));
  return length != before;
}

void run_print(Program& p) {
  PrintState& s = p.print;
  FormatState& f = s.format;
  s.single_file_job = false;
  s.tagged_found = false;
  s.redirect_mode = false;
  f.preview = false;
  f.range_done = false;
  f.range_active = p.shell.print_range_request;
  f.page_number = 1;
  s.screen_slot = cursor_slot(p);
  p.kit.screen.text_attr = p.settings.attr_highlight;

  if (printmenu::open_output_device(p)) print_job(p);

  f.start_page = 1;
  f.page_number = 1;
  ui::beep(p.kit, ui::beep_normal);
  if (f.abort_state != abort_code::at_sheet_pause && s.job.output_error == 0) {
    send_end_code(p);
    write_output(p);
  }
  if (s.job.output_error == 0) drain_output(p);
  p.shell.print_range_request = false;
  f.range_active = false;
  // A printer may still refuse the job as it is ended.
  if (s.output_handle && p.machine.dos().close(*s.output_handle) != platform::dos_error::none) {
    s.job.output_error = 7;
  }
  s.output_handle.reset();
  close_job_handles(p);
  back_to_file_screen(p);
  if (s.job.output_error == 7) report_not_ready(p);
  s.job.write_failed = false;
  s.job.output_error = 0;
}

void print_job(Program& p) {
  PrintState& s = p.print;
  set_cursor_slot(p, {});
  s.format.abort_state = abort_code::go_on;
  s.job.write_failed = false;
  s.job.output_error = 0;
  if (!s.format.preview) {
    s.job.page_row = 2;
    s.job.page_col = 30;
  }
  s.job.single_sheet_pause = [&p] { return single_sheet_pause(p); };
  s.job.advance_progress = [&p](std::size_t bytes) { draw_progress_bar(p, bytes); };
  s.out.clear();
  s.format.line_open = false;

  if (!s.redirect_mode || p.settings.redirect_codes_off != 1) send_start_codes(p);
  if (s.job.write_failed) return;

  bool choose = true;
  if (s.format.preview) {
    s.job_copies = 1;
    s.single_file_job = true;
    s.file_name = browser::current_name_text(p.file_list);
    choose = false;
  }
  for (;;) {
    if (choose && !choose_next_file(p)) return;
    choose = true;
    for (;;) {
      if (print_copy(p) == CopyEnd::job_ends) return;
      if (!s.single_file_job) set_cursor_slot(p, s.resume_slot);
      --s.job_copies;
      if (s.job_copies <= 0 || s.format.abort_state != abort_code::go_on) break;
    }
    if (s.single_file_job) return;
  }
}

void send_start_codes(Program& p) {
  const SettingsRecord& settings = p.settings;
  OutputBuffer& out = p.print.out;
  printer::send_code(out, settings.code_init);
  if (settings.compress_on != 0) printer::send_code(out, settings.code_compress);
  if (settings.pica_on != 0) printer::send_code(out, settings.code_pica);
  if (settings.nlq_on != 0) printer::send_code(out, settings.code_nlq);
  if (settings.special_on != 0) printer::send_code(out, settings.code_special);
  write_output(p);
}

void send_form_feed(Program& p) {
  if (p.print.format.preview) return;
  printer::send_code(p.print.out, p.settings.code_formfeed);
}

void send_end_code(Program& p) {
  printer::send_code(p.print.out, p.settings.code_end);
}

bool write_output(Program& p) {
  PrintState& s = p.print;
  if (s.format.preview || s.out.empty() || s.job.output == nullptr) {
    s.out.clear();
    return true;
  }
  const auto bytes = s.out.view();
  std::size_t done = s.job.output->write(bytes);
  while (done < bytes.size()) {
    s.job.write_failed = true;
    s.job.output_error = 7;
    if (print_error_prompt(p.kit, s.format) != abort_code::go_on) {
      s.out.clear();
      return false;
    }
    done += s.job.output->write(bytes.subspan(done));
  }
  s.job.write_failed = false;
  s.job.output_error = 0;
  s.out.clear();
  return true;
}

bool drain_output(Program& p) {
  PrintState& s = p.print;
  if (s.format.preview || s.job.output == nullptr) return true;
  while (!s.port.flush()) {
    s.job.write_failed = true;
    s.job.output_error = 7;
    if (print_error_prompt(p.kit, s.format) != abort_code::go_on) return false;
  }
  s.job.write_failed = false;
  s.job.output_error = 0;
  return true;
}

bool confirm_print_file(Program& p) {
  ui::Kit& kit = p.kit;
  PrintState& s = p.print;
  const int row = kit.screen.cursor_row;
  const int col = kit.screen.cursor_col;
  const WindowKeeper window(kit);
  open_framed_box(kit, row - 1, col - 1, row + 1, col + 13, p.settings.attr_highlight);
  ui::put_text_at(kit, row, col, s.file_name, p.settings.attr_highlight);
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
    s.file_name.clear();
    ui::restore_window(kit);
    open_framed_box(kit, row - 1, 1, row + 1, 69, p.settings.attr_highlight);
    move_cursor(kit, row, 2);
    ui::InputRecord record(typed_name_max);
    input_line(kit, record);
    go = !record.abandoned();
    if (go) s.file_name = std::string(record.text());
  }
  ui::restore_window(kit);
  ui::cursor_hide(kit);
  ui::flush_keys(kit);
  move_cursor(kit, row, col);
  return go;
}

bool ask_page_range(Program& p) {
  ui::Kit& kit = p.kit;
  FormatState& f = p.print.format;
  ui::CursorKeeper keep(kit);
  const WindowKeeper window(kit);
  const std::uint8_t attr = p.settings.attr_highlight;
  open_framed_box(kit, 10, 25, 15, 55, attr);

  // One number: nothing when Esc abandoned it; an empty entry is told apart from a typed 0.
  struct Entry {
    bool empty = false;
    std::uint16_t value = 0;
  };
  const auto ask = [&](int row, std::string_view label) -> std::optional<Entry> {
    for (;;) {
      {
        const WindowKeeper inner(kit);
        clear_area(kit, row, 27, row, 46, attr);
      }
      ui::put_text_at(kit, row, 27, label, attr);
      ui::set_cursor(kit);
      ui::cursor_show(kit);
      ui::InputRecord record(3);
      input_line(kit, record);
      ui::cursor_hide(kit);
      if (record.abandoned()) return std::nullopt;
      if (record.count() == 0) return Entry{true, 0};
      if (const auto value = ui::parse_number(kit, record)) return Entry{false, *value};
    }
  };

  bool go = false;
  if (const auto first = ask(11, "Start at page:")) {
    const std::uint16_t start = first->empty ? 1 : std::max<std::uint16_t>(first->value, 1);
    for (;;) {
      const auto last = ask(14, "Last page    :");
      if (!last) break;
      const std::uint16_t value = last->empty ? start : last->value;
      if (value < start) continue;
      f.start_page = start;
      f.last_page = value;
      go = true;
      break;
    }
  }
  ui::restore_window(kit);
  if (go) {
    f.range_done = false;
    p.shell.print_range_request = true;
    f.range_active = true;
  }
  ui::mouse_show(kit);
  return go;
}

bool single_sheet_pause(Program& p) {
  ui::Kit& kit = p.kit;
  PrintState& s = p.print;
  // The sheet before must be out before the next one goes in.
  if (s.job.output != nullptr && !s.port.flush()) {
    s.job.write_failed = true;
    s.job.output_error = 7;
  }
  ui::CursorKeeper keep(kit);
  const WindowKeeper window(kit);
  const std::uint8_t attr = p.settings.attr_highlight;
  open_framed_box(kit, 7, 7, 18, 63, attr);
  kit.screen.win_left = 9;
  const std::string bar(34, '\xB0');
  ui::put_text_at(kit, 8, 9,
                  bar + "\rS I N G L E   S H E E T   F E E D\r" + bar +
                      "\r\rInsert page:       and press a key.",
                  attr);
  if (!s.job.first_sheet) ++s.job.sheet_count;
  move_cursor(kit, 12, 21);
  printmenu::put_number(kit, s.job.sheet_count, 5, false);

  const platform::KeyCode key = ui::wait_key(kit);
  const bool go = !kit.keys.key_waiting || platform::key_scan(key) != 0x01;
  if (!kit.keys.key_waiting) ui::mouse_wait_release(kit);
  if (!go) s.format.abort_state = abort_code::at_sheet_pause;
  ui::restore_window(kit);
  ui::cursor_hide(kit);
  return go;
}

void draw_progress_bar(Program& p, std::uint64_t bytes) {
  PrintState& s = p.print;
  if (s.format.preview) return;
  ui::Kit& kit = p.kit;
  const SettingsRecord& settings = p.settings;
  ui::CursorKeeper keep(kit);
  const WindowKeeper window(kit);
  ui::set_window(kit.screen, 0, 0, 24, 79);
  if (!s.progress.drawn) {
    s.progress.drawn = true;
    const std::string empty = "\xB0" + std::string(ProgressBar::steps, '\xB2') + "\xB0";
    ui::put_text_at(kit, 3, 2, empty, settings.attr_normal);
  }
  s.progress.advance(bytes);
  const std::string filled =
      std::string(static_cast<std::size_t>(s.progress.length), '\xC4') + "\xDB";
  ui::put_text_at(kit, 3, 3, filled,
                  s.format.skipping ? settings.attr_normal : settings.mouse_pointer[0]);
}

void close_job_handles(Program& p) {
  PrintState& s = p.print;
  close_input(p);
  if (s.output_handle) {
    p.machine.dos().close(*s.output_handle);
    s.output_handle.reset();
  }
  s.job.output = nullptr;
  s.port.detach();
  s.output_file.clear();
}

}  // namespace lorvane::print
