/*
 * Draws the title screen through the ui kit. It fills the screen with a full panel, then adds a
 * shaded fill unless the video segment is 0xB000. On top go a framed panel holding the logo (drawn
 * cell by cell), a version panel and a key prompt. It then places the cursor and shows the mouse.
 * When title_pause is 1 it waits for a key, unless a mouse button is already down.
 */
#include "shell/title_screen.h"

#include <array>
#include <string_view>

#include "shell/program.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::shell {

namespace {

// The name in block letters, '#' for a full block.
constexpr std::array<std::string_view, 5> logo = {
    "#      ###  ####  #   #  ###  #   # #####", "#     #   # #   # #   # #   # ##  # #    ",
    "#     #   # ####  #   # ##### # # # #### ", "#     #   # #  #   # #  #   # #  ## #    ",
    "#####  ###  #   #   #   #   # #   # #####",
};
// Screen row and column of the logo's top-left block. With 80 cells a row and two bytes a cell,
// its first block lands at offset (8 * 80 + 6) * 2 = 1292.
constexpr int logo_top = 8;
constexpr int logo_left = 6;

// Sets the window first so that the clear and the frame both act on that rectangle, in attr.
void draw_panel(ui::Kit& kit, int top, int left, int bottom, int right, std::uint8_t attr) {
  ui::set_window(kit.screen, top, left, bottom, right);
  kit.screen.text_attr = attr;
  ui::clear_window(kit);
  ui::draw_frame(kit);
}

}  // namespace

void title_screen(Program& program) {
  ui::Kit& kit = program.kit;
  const SettingsRecord& settings = program.settings;
  ui::mouse_hide(kit);
  draw_panel(kit, 0, 0, 24, 79, settings.attr_highlight);
  ui::clear_window(kit);
  if (kit.screen.video_segment != 0xB000) {
    static constexpr std::uint8_t shades[3] = {0xB0, 0xB1, 0xB2};
    // 2000 cells are 25 rows of 80, each two bytes apart; the three shades repeat in turn along
    // the screen.
    for (unsigned cell = 0; cell < 2000; ++cell) ui::put_cell(kit, shades[cell % 3], cell * 2);
  }
  draw_panel(kit, 2, 3, 19, 50, settings.attr_highlight);
  for (std::size_t row = 0; row < logo.size(); ++row) {
    for (std::size_t col = 0; col < logo[row].size(); ++col) {
      if (logo[row][col] != '#') continue;
      const auto offset = static_cast<unsigned>(
          ((logo_top + static_cast<int>(row)) * 80 + logo_left + static_cast<int>(col)) * 2);
      ui::put_cell(kit, 0xDB, offset);
    }
  }
  draw_panel(kit, 0, 57, 5, 79, settings.attr_normal);
  ui::put_text_at(kit, 1, 59, "V6.6", settings.attr_normal);
  draw_panel(kit, 21, 3, 24, 46, settings.attr_normal);
  ui::put_text_at(kit, 22, 55, " Press a key ", settings.attr_cursor);
  kit.screen.cursor_row = 24;
  kit.screen.cursor_col = 74;
  ui::set_cursor(kit);
  ui::mouse_show(kit);
  // With any other title_pause the screen stays up and nothing waits.
  if (settings.title_pause != 1) return;
  if (kit.mouse.mouse_present != 0) {
    ui::mouse_presses(kit);
    if (kit.mouse.buttons_down != 0) return;
  }
  ui::flush_keys(kit);
  ui::wait_key(kit);
}

}  // namespace lorvane::shell
