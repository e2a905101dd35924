/*
 * Lets the user pick the five colours of the settings record from a 16 by 16 grid of stars, one
 * star per text attribute, at rows 1-16 and columns 60-75 of an 80-column screen. colour_setup
 * saves the whole screen, resets the grid cursor and then loops on mouse and keys. draw_screen
 * repaints everything, and both it and move_grid_cursor finish in mark_grid_cursor, which moves
 * the markers beside the grid. grid_pos and prev_grid_pos in ColourState are shared by these
 * functions: prev_grid_pos names where the markers were last drawn, so they can be blanked before
 * new ones go up.
 */
#include "help/colour_setup.h"

#include "help/context.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::help {

namespace {

// Inclusive grid bounds: 16 rows by 16 columns give the 256 attributes, and move_grid_cursor keeps
// grid_pos inside them.
constexpr int grid_top = 1;
constexpr int grid_bottom = 16;
constexpr int grid_left = 60;
constexpr int grid_right = 75;
constexpr std::uint8_t grid_star = 0x2A;
constexpr std::uint8_t cursor_char = 0x08;
constexpr std::uint8_t escape = 0x1B;

struct Item {
  char letter;
  const char* label;
  // Pointer to the settings member the item edits, so one table drives the labels, the letter keys
  // and the store on Enter.
  std::uint8_t SettingsRecord::*field;
};

constexpr Item items[] = {
    {'N', "NORMAL  ", &SettingsRecord::attr_normal},
    {'H', "HIGHLITE", &SettingsRecord::attr_highlight},
    {'M', "MARK    ", &SettingsRecord::attr_mark},
    {'T', "TODAY   ", &SettingsRecord::attr_today},
    {'C', "CURSOR  ", &SettingsRecord::attr_cursor},
};

const Item& current_item(const ColourState& state) {
  // colour_item counts from 1, so it must be 1-5; colour_setup only ever sets it to i + 1 for i in
  // 0-4.
  return items[state.colour_item - 1];
}

// The row gives the background (high nibble), the column the foreground.
std::uint8_t grid_attr(GridPos pos) {
  // Example: row 3, column 65 gives (3 - 1) * 16 + (65 - 60) = 37, which is 0x25: background 2,
  // foreground 5.
  return static_cast<std::uint8_t>((pos.row - grid_top) * 16 + (pos.col - grid_left));
}

void put_char_at(ui::Kit& kit, int row, int col, std::uint8_t ch, std::uint8_t attr) {
  kit.screen.text_attr = attr;
  // Two bytes per cell on an 80-column screen, so row 2, column 60 is offset (2 * 80 + 60) * 2 =
  // 440.
  ui::put_cell(kit, ch, static_cast<unsigned>(row * 80 + col) * 2);
}

void mark_grid_cursor(Context& program) {
  ui::Kit& kit = program.kit;
  ui::ScreenState& s = kit.screen;
  const SettingsRecord& settings = program.settings;
  ColourState& state = program.colours;

  s.cursor_row = state.grid_pos.row;
  s.cursor_col = state.grid_pos.col;
  ui::set_cursor(kit);
  // The cursor character keeps the star's own attribute, and the ' Color: ' label repeats it, so
  // the candidate colour also shows as text.
  ui::remember_cell_attr(kit);
  ui::put_char_remembered_attr(kit, cursor_char);
  ui::put_text_at(kit, 1, 50, " Color: ", s.remembered_attr);

  // Lines return to win_left, so it is set to the grid's column before the five labels go on rows
  // 18-22, each in its stored colour.
  s.win_left = grid_left;
  for (int i = 0; i < 5; ++i) {
    ui::put_text_at(kit, 18 + i, grid_left, items[i].label, settings.*items[i].field);
  }

  // Old markers are blanked only on the axis that changed. The column marker sits in row 0 above
  // the grid, and the row marker in column 59 to its left.
  if (state.prev_grid_pos.col != state.grid_pos.col) {
    put_char_at(kit, 0, state.prev_grid_pos.col, ' ', settings.attr_normal);
  }
  if (state.prev_grid_pos.row != state.grid_pos.row) {
    put_char_at(kit, state.prev_grid_pos.row, grid_left - 1, ' ', settings.attr_normal);
  }
  put_char_at(kit, 0, state.grid_pos.col, 0x1F, settings.attr_normal);
  put_char_at(kit, state.grid_pos.row, grid_left - 1, 0x10, settings.attr_normal);
  state.prev_grid_pos = state.grid_pos;
}

void draw_screen(Context& program) {
  ui::Kit& kit = program.kit;
  ui::ScreenState& s = kit.screen;
  const Item& item = current_item(program.colours);
  // The whole text block is drawn in the colour of the item being edited, as a preview.
  const std::uint8_t attr = program.settings.*item.field;

  ui::set_window(s, 0, 0, 24, 79);
  s.text_attr = program.settings.attr_normal;
  ui::clear_window(kit);

  // Stars are painted from attribute 0, with next_foreground after each cell and next_background
  // after each row. move_grid_cursor later repaints single stars with grid_attr, so this order and
  // that formula must give the same attribute for each cell.
  s.text_attr = 0x00;
  for (int row = grid_top; row <= grid_bottom; ++row) {
    unsigned offset = static_cast<unsigned>(row * 80 + grid_left) * 2;
    for (int col = grid_left; col <= grid_right; ++col) {
      offset = ui::put_cell(kit, grid_star, offset);
      ui::next_foreground(s);
    }
    ui::next_background(s);
  }

  s.win_left = 1;
  ui::put_text_at(kit, 1, 1,
                  "Pick one of these to change colors\r"
                  " \x1F              \x1F          \x1F       \x1F        \x1F\r"
                  "\r"
                  "[\x01N]ormal text  [\x01H]ilight  [\x01M]ark  [\x01T]oday  [\x01"
                  "C]ursor\r"
                  "\r"
                  "Here is what your text will look like.\r"
                  "in          text.\r"
                  "\r"
                  "Cursor to the desired color attribute --->\r"
                  "then press [Enter].     [Esc] to leave.",
                  attr);
  // The label fills the gap in the 'in          text.' line: on row 7, 'in ' covers columns 1-3
  // and the 8-character label starts at column 4. It also goes below ' Color: ' at column 50.
  ui::put_text_at(kit, 7, 4, item.label, attr);
  ui::put_text_at(kit, 2, 50, item.label, attr);
  mark_grid_cursor(program);
}

// The cell under the grid cursor gets its star back before the cursor moves on.
void move_grid_cursor(Context& program, int rows, int cols) {
  GridPos& pos = program.colours.grid_pos;
  const int row = pos.row + rows;
  const int col = pos.col + cols;
  // A step off the grid leaves grid_pos unchanged. At row 16, Down gives row 17, so nothing moves,
  // but the markers are still redrawn.
  if (row >= grid_top && row <= grid_bottom && col >= grid_left && col <= grid_right) {
    put_char_at(program.kit, pos.row, pos.col, grid_star, grid_attr(pos));
    pos = {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)};
  }
  mark_grid_cursor(program);
}

}  // namespace

void colour_setup(Context& program) {
  ui::Kit& kit = program.kit;
  ui::ScreenState& s = kit.screen;
  ColourState& state = program.colours;

  ui::mouse_wait_release(kit);
  {
    ui::CursorKeeper cursor(kit);
    ui::mouse_hide(kit);
    // Set unconditionally, so the caller rebuilds its screen even when no colour was changed.
    program.run.refresh_request = true;
    ui::set_window(s, 0, 0, 24, 79);
    s.text_attr = program.settings.attr_normal;
    ui::save_window(kit);
    // prev_grid_pos equals grid_pos, so mark_grid_cursor finds no stale markers to blank.
    state.grid_pos = GridPos{};
    state.prev_grid_pos = state.grid_pos;
    draw_screen(program);

    for (;;) {
      if (kit.mouse.mouse_present != 0) {
        ui::mouse_poll(kit);
        if (kit.mouse.right_down == 1) break;
      }
      if (!ui::key_ready(kit)) {
        kit.machine.idle();
        continue;
      }
      const platform::KeyCode key = ui::read_key(kit);
      const std::uint8_t ch = ui::to_upper(platform::key_char(key));
      if (ch == escape) break;
      if (ch == '\r') {
        // The new attribute takes effect at once, and the full redraw shows it, including a
        // changed normal colour.
        program.settings.*current_item(state).field = grid_attr(state.grid_pos);
        draw_screen(program);
      } else if (key == platform::key::down) {
        move_grid_cursor(program, 1, 0);
      } else if (key == platform::key::up) {
        move_grid_cursor(program, -1, 0);
      } else if (key == platform::key::left) {
        move_grid_cursor(program, 0, -1);
      } else if (key == platform::key::right) {
        move_grid_cursor(program, 0, 1);
      } else if (ch != 0) {
        // Letters match at most one item, so at most one redraw happens; unmatched letters are
        // ignored.
        for (int i = 0; i < 5; ++i) {
          if (ch != items[i].letter) continue;
          state.colour_item = static_cast<std::uint8_t>(i + 1);
          draw_screen(program);
        }
      }
    }

    ui::restore_window(kit);
  }
  ui::cursor_hide(kit);
  ui::mouse_show(kit);
  // Waiting for release keeps a closing right click from acting on the screen beneath.
  ui::mouse_wait_release(kit);
}

}  // namespace lorvane::help
