#include "printmenu/inspect.h"

#include <algorithm>
#include <optional>
#include <string>

#include "browser/file_list.h"
#include "print/print_job.h"
#include "printmenu/print_menu.h"
#include "printmenu/screen_numbers.h"
#include "shell/program.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr int most_steps = 999;

// The printable bytes before the line feed at `at`, back to the previous control byte.
std::uint16_t line_length(std::span<const std::uint8_t> bytes, std::size_t at) {
  std::uint16_t count = 0;
  for (int steps = 0; at > 0 && steps < most_steps; ++steps) {
    const std::uint8_t byte = bytes[--at];
    if (byte == carriage_return) continue;
    if (byte < 0x20) break;
    ++count;
  }
  return count;
}

// The blanks and control bytes from `from` on, up to the first byte above 0x20; nothing for a
// line that ends (or data that ends) first.
std::optional<std::uint16_t> indent_from(std::span<const std::uint8_t> bytes, std::size_t from) {
  std::uint16_t count = 0;
  for (std::size_t at = from;; ++at) {
    if (at >= bytes.size()) return std::nullopt;
    const std::uint8_t byte = bytes[at];
    if (byte == carriage_return || byte == line_feed) return std::nullopt;
    if (byte > 0x20) return count;
    if (++count == most_steps) return count;
  }
}

void move_cursor(ui::Kit& kit, int row, int col) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  ui::set_cursor(kit);
}

void show_results(Program& p, const std::string& name, Inspection& result) {
  ui::Kit& kit = p.kit;
  const SettingsRecord& settings = p.settings;
  open_box(kit, 8, 28, 13, 48, settings.attr_normal);
  open_framed_box(kit, 7, 27, 12, 47, settings.attr_highlight);
  ui::put_text_at(kit, 7, 29, std::string_view(name).substr(0, 17), settings.attr_mark);
  kit.screen.win_left = 29;
  ui::put_text_at(kit, 8, 29,
                  "FORMFEEDS:\rLEFT MARGIN:\rTABS:\rLONGEST LINE:", settings.attr_highlight);
  ui::put_text_at(kit, 8, 43, result.formfeeds ? "Yes" : " No", settings.attr_highlight);
  if (result.indent_found) {
    ++result.min_indent;
    move_cursor(kit, 9, 42);
    printmenu::put_number(kit, result.min_indent, 4, false);
  } else {
    ui::put_text_at(kit, 9, 43, " No", settings.attr_highlight);
  }
  ui::put_text_at(kit, 10, 43, result.tabs ? "Yes" : " No", settings.attr_highlight);
  move_cursor(kit, 11, 42);
  const int longest = std::clamp(result.longest_line - 1, 1, 999);
  printmenu::put_number(kit, static_cast<std::uint16_t>(longest), 4, false);
}

}  // namespace

Inspection inspect_bytes(std::span<const std::uint8_t> bytes) {
  Inspection result;
  if (bytes.empty()) return result;
  int line_feeds = 0;
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
    const std::uint8_t byte = bytes[at];
    if (byte == 0x0C) result.formfeeds = true;
    if (byte == 0x09) result.tabs = true;
    if (byte != line_feed || ++line_feeds == 1) continue;
    result.longest_line = std::max(result.longest_line, line_length(bytes, at));
    if (const auto indent = indent_from(bytes, at + 2); indent && *indent <= result.min_indent) {
      result.min_indent = *indent;
      result.measured = true;
    }
    const std::uint8_t next = bytes[at + 1];
    if (next != carriage_return && next != line_feed && next > 0x20) result.indent_found = false;
  }
  if (!result.measured) result.min_indent = 1000;
  return result;
}

void inspect_file(Program& p) {
  ui::Kit& kit = p.kit;
  PrintMenuState& menu = p.print_menu;
  print::PrintState& job = p.print;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  ui::flush_keys(kit);
  ui::mouse_wait_release(kit);
  std::string name;
  if (menu.inspect_quiet) {
    name = job.file_name;
  } else {
    browser::read_screen_name(p);
    name = browser::current_name_text(p.file_list);
  }
  menu.inspection = Inspection{};
  // Until a line is measured there is no common indent for the formatter to take away.
  job.job.indent_found = false;
  job.job.min_indent = menu.inspection.min_indent;

  platform::Dos& dos = p.machine.dos();
  platform::DosHandle handle = 0;
  if (!name.empty() &&
      dos.open(name, platform::OpenMode::read, handle) == platform::dos_error::none) {
    std::size_t got = 0;
    const bool read =
        dos.read(handle, job.input.data(), inspect_bytes_max, got) == platform::dos_error::none;
    dos.close(handle);
    if (read) {
      Inspection& result = menu.inspection;
      result = inspect_bytes(std::span<const std::uint8_t>(job.input.data(), got));
      ui::mouse_hide(kit);
      show_results(p, name, result);
      ui::mouse_show(kit);
      job.job.indent_found = result.indent_found && result.measured;
      job.job.min_indent = result.min_indent;
      if (!menu.inspect_quiet) {
        ui::wait_key(kit);
        ui::mouse_wait_release(kit);
      }
      ui::restore_window(kit);
      ui::restore_window(kit);
    }
  }
  menu.inspect_quiet = false;
}

}  // namespace lorvane::printmenu
