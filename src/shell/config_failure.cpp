/*
 * Shows a framed box over rows 7 to 18 naming a path that could not be written, and waits for a
 * key. put_plain_line writes such paths as raw bytes cell by cell and keeps their end when they
 * are too long. The box saves what lay under it and puts it back once the key comes.
 */
#include "shell/config_failure.h"

#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::shell {

namespace {

constexpr int path_row = 14;
constexpr int path_col = 9;
constexpr std::size_t path_cells = 64;  // columns 9 to 72, inside the frame

}  // namespace

void put_plain_line(ui::Kit& kit, int row, int col, std::string_view text, std::size_t cells) {
  std::string shown(text);
  // A text longer than cells keeps its last cells - 3 bytes after "...": a 100-byte path in 64
  // cells shows "..." and its last 61 bytes, 64 cells in all.
  if (shown.size() > cells) shown = "..." + shown.substr(shown.size() - (cells - 3));
  // Two bytes per cell on an 80-column screen: row 14, column 9 starts at (14*80+9)*2 = 2258, and
  // put_cell returns the offset of the next cell.
  unsigned offset = static_cast<unsigned>(row * 80 + col) * 2;
  for (const char ch : shown) offset = ui::put_cell(kit, static_cast<std::uint8_t>(ch), offset);
}

void show_config_failure(const config::ConfigFile& config, ui::Kit& kit) {
  // Keys typed earlier are dropped, so wait_key below waits for a new one.
  ui::flush_keys(kit);
  ui::CursorKeeper keep_cursor(kit);
  ui::ScreenState& s = kit.screen;
  const SettingsRecord& settings = kit.settings;

  s.text_attr = settings.attr_normal;
  ui::set_window(s, 7, 7, 18, 73);
  ui::save_window(kit);
  s.text_attr = settings.attr_highlight;
  ui::draw_frame(kit);

  ui::mouse_hide(kit);
  // Each '\r' in the text below starts its next line at this column, so the six lines fill rows 8
  // to 13 and the path follows on row 14.
  s.win_left = path_col;
  ui::put_text_at(kit, 8, path_col,
                  "Your SET LORVDATA=  statement is not set up correctly!\r"
                  "Please read the LORVANE.DOC file and the READ.ME file\r"
                  "for easy instructions.\r"
                  "Else your disk may be write-protected!\r"
                  "\r"
                  "Lorvane could not find the following path.",
                  settings.attr_normal);
  put_plain_line(kit, path_row, path_col, config.config_path, path_cells);
  ui::put_text_at(kit, 17, path_col, "Press a key.", settings.attr_normal);
  ui::mouse_show(kit);

  ui::wait_key(kit);
  ui::restore_window(kit);
}

}  // namespace lorvane::shell
