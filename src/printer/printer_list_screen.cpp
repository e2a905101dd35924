/*
 * Builds the printer menu from printer_list(), one or two lines per entry under a prompt, in a
 * framed box over the whole screen. It then reads keys until Esc, or until a key that find_printer
 * matches, whose entry install_printer_entry copies into the settings. The cursor, window and
 * mouse are put back on the way out.
 */
#include "printer/printer_list_screen.h"

#include <string>

#include "print/printer_list.h"
#include "session/session.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printer {

void install_printer(Session& p) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  ui::mouse_hide(kit);
  ui::open_framed_box(kit, 0, 0, 24, 79, p.settings.attr_normal);

  std::string text = "Choose number of printer to install.  [Esc] to Exit.\r";
  for (const PrinterEntry& entry : printer_list()) {
    text += '\r';
    text += entry.menu_line;
    if (!entry.second_line.empty()) {
      text += '\r';
      text += entry.second_line;
    }
  }
  // Lines after each '\r' start at the window's left edge, so every menu line lines up under the
  // prompt at column 2.
  kit.screen.win_left = 2;
  ui::put_text_at(kit, 2, 2, text, p.settings.attr_normal);

  for (;;) {
    const std::uint8_t key = ui::to_upper(platform::key_char(ui::read_key(kit)));
    if (key == 0x1B) break;
    // NUL and the bytes up to and including '0' are skipped.
    if (key <= '0') continue;
    // The key is kept even when it names no printer.
    p.settings.installed_printer = key;
    const PrinterEntry* entry = find_printer(key);
    if (entry == nullptr) continue;
    install_printer_entry(p.settings, *entry);
    break;
  }

  ui::restore_window(kit);
  ui::mouse_show(kit);
}

}  // namespace lorvane::printer
