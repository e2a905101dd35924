/*
 * Runs the file inspection on the start of a file and shows its results in a small box.
 * inspect_named turns the DOS name into a host path and reads into a buffer large enough for both
 * the inspection and the encoding sample. It hands the result to show_inspection, which stores it
 * in the print menu state and draws the box. The quiet flag skips the wait for a key and is
 * cleared after every call.
 */
#include "printmenu/inspect.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "browser/file_list.h"
#include "browser/screen_numbers.h"
#include "config/file_encodings.h"
#include "printmenu/context.h"
#include "printmenu/print_menu.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

void move_cursor(ui::Kit& kit, int row, int col) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  ui::set_cursor(kit);
}

void show_results(Context& p, const std::string& name, const print::Inspection& result) {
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
    move_cursor(kit, 9, 42);
    browser::put_number(kit, result.min_indent, 4, false);
  } else {
    ui::put_text_at(kit, 9, 43, " No", settings.attr_highlight);
  }
  ui::put_text_at(kit, 10, 43, result.tabs ? "Yes" : " No", settings.attr_highlight);
  move_cursor(kit, 11, 42);
  // One less than the longest line, kept between 1 and 999 so that it fits four cells: 0 or 1
  // shows 1, and 1500 shows 999.
  const int longest = std::clamp(result.longest_line - 1, 1, 999);
  browser::put_number(kit, static_cast<std::uint16_t>(longest), 4, false);
}

}  // namespace

void inspect_file(Context& p) {
  inspect_named(p, p.file_list.current_name());
}

void inspect_named(Context& p, const std::string& name) {
  platform::Dos& dos = p.machine.dos();
  platform::HostPath path;
  // A name that does not resolve leaves the path empty for inspect_file_start.
  if (dos.host_path(name, path.path) != platform::dos_error::none) path.path.clear();
  std::vector<std::uint8_t> area(std::max(print::inspect_bytes_max, print::encoding_sample_size));
  const std::optional<print::Inspection> result = print::inspect_file_start(
      dos, path, area, config::chosen_encoding(p.text_settings, dos, name));
  show_inspection(p, name, result ? &*result : nullptr);
}

void show_inspection(Context& p, const std::string& name, const print::Inspection* result) {
  ui::Kit& kit = p.kit;
  PrintMenuState& menu = p.print_menu;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  ui::flush_keys(kit);
  ui::mouse_wait_release(kit);
  // When there is no result, the state gets a default Inspection, so no earlier results remain.
  menu.inspection = result != nullptr ? *result : print::Inspection{};
  if (result != nullptr) {
    ui::mouse_hide(kit);
    show_results(p, name, menu.inspection);
    ui::mouse_show(kit);
    if (!menu.inspect_quiet) {
      ui::wait_key(kit);
      ui::mouse_wait_release(kit);
    }
    // Two restores undo the two boxes show_results opened.
    ui::restore_window(kit);
    ui::restore_window(kit);
  }
  menu.inspect_quiet = false;
}

}  // namespace lorvane::printmenu
