// The viewer on the whole screen: opening the file, the input loop with the key bar's mouse
// zones, and the way back to the screen as it was.

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/file_encodings.h"
#include "text/text_encoding.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "viewer/context.h"
#include "viewer/view_internal.h"
#include "viewer/viewer.h"

namespace lorvane::viewer {

namespace {

// The labels from column 19; the spaces between them keep the bar's colour.
constexpr std::string_view key_bar_labels =
    "[~Esc~~]  [~Page\xF9Up~] [\x18] [\x19] [~Page\xF9"
    "Dn~]    [~Home~] [~End~]";
constexpr int key_bar_row = 24;
constexpr int key_bar_labels_col = 19;
constexpr std::size_t shown_name_length = 12;

constexpr std::uint8_t scan_v = 0x2F;
constexpr std::uint8_t scan_f1 = 0x3B;
constexpr std::uint8_t scan_f2 = 0x3C;
constexpr std::uint8_t scan_f7 = 0x41;
constexpr int encoding_col = 14;  // five cells in the gap between the name and the labels
constexpr std::uint8_t escape = 0x1B;
constexpr std::uint8_t short_page_lines = 12;
constexpr int wheel_lines = 3;  // a notch of the mouse wheel

enum class Zone { esc, page_up, up, down, page_down, home, end, gap };

Zone zone_at(int col) {
  if (col >= 19 && col <= 26) return Zone::esc;
  if (col >= 29 && col <= 39) return Zone::page_up;
  if (col >= 41 && col <= 43) return Zone::up;
  if (col >= 45 && col <= 47) return Zone::down;
  if (col >= 49 && col <= 59) return Zone::page_down;
  if (col >= 64 && col <= 71) return Zone::home;
  if (col >= 73 && col <= 79) return Zone::end;
  return Zone::gap;
}

enum class Outcome {
  none,     // nothing to do
  leave,    // back to the file screen
  moved,    // read_pos holds the new page top
  toggled,  // a display switch changed: redraw the page
};

// The screen state the viewer changes, put back on leaving.
struct ScreenKeep {
  std::uint8_t cursor_row, cursor_col, text_attr;
  std::uint8_t win_top, win_left, win_bottom, win_right;
  bool transparent_spaces;
};

ScreenKeep keep_screen(const ui::ScreenState& s) {
  return {s.cursor_row, s.cursor_col, s.text_attr, s.win_top,
          s.win_left,   s.win_bottom, s.win_right, s.transparent_spaces};
}

// The encoding on the key bar, after the name (always a resolved one here).
void draw_encoding(Context& p) {
  ui::put_text_at(p.kit, key_bar_row, encoding_col, config::encoding_label(p.viewer.encoding),
                  p.run.menu_attr);
}

// The chosen encoding, resolved on a sample from the file's start.
void resolve_file_encoding(Context& p) {
  ViewerState& v = p.viewer;
  std::vector<std::uint8_t> sample(print::encoding_sample_size);
  std::uint64_t position = 0;
  std::size_t got = 0;
  v.handle_pos = nothing_loaded;
  platform::Dos& dos = p.machine.dos();
  if (dos.seek(v.handle, 0, platform::SeekOrigin::start, position) != platform::dos_error::none ||
      dos.read(v.handle, sample.data(), sample.size(), got) != platform::dos_error::none) {
    got = 0;
  }
  v.encoding = print::resolve_encoding(v.chosen_encoding, std::span(sample.data(), got),
                                       got < sample.size());
}

// The next choice for the file `name`, kept for it.
void next_encoding(Context& p, std::string_view name) {
  ViewerState& v = p.viewer;
  v.chosen_encoding = config::next_encoding(v.chosen_encoding);
  config::choose_encoding(p.text_settings, p.machine.dos(), name, v.chosen_encoding);
  resolve_file_encoding(p);
  draw_encoding(p);
}

// The file may have shrunk or grown since the last look: what it holds now is shown. A page
// that has gone starts again from the top; a file shown from its top is measured against one
// screen again, as on opening.
void check_size(Context& p) {
  ViewerState& v = p.viewer;
  const std::uint64_t size = file_size(p);
  if (size == v.file_size) return;
  v.file_size = size;
  v.window_offset = nothing_loaded;
  v.window_moved = true;
  v.at_end = 0;
  v.fits_one_screen = false;
  if (v.page_top >= size) v.page_top = 0;
  if (v.page_top != 0) return;
  view_home(p);
  if (draw_page(p)) {
    v.fits_one_screen = true;
    v.at_end = 0;
  }
}

void line_up_or_home(Context& p) {
  line_up(p);
  if (p.viewer.at_start) view_home(p);
}

// Draws the page; a last page holding few lines is made a full one by End.
void draw_step(Context& p) {
  ViewerState& v = p.viewer;
  draw_page(p);
  if (v.at_end == 0 || v.lines_on_page > short_page_lines) return;
  view_end(p);
  v.page_top = v.read_pos;
  draw_page(p);  // once: a file that changes under the viewer must not keep it going round
}

void redraw_toggled(Context& p) {
  ViewerState& v = p.viewer;
  if (v.fits_one_screen) {
    clear_text_area(p);
    draw_page(p);
    v.at_end = 0;
    return;
  }
  v.read_pos = v.page_top;
  page_up(p);
  page_down(p);
  draw_step(p);
}

// The wheel's notches, three lines each, moved and drawn as the Up and Down keys do.
void wheel_step(Context& p, int notches) {
  ViewerState& v = p.viewer;
  for (int i = 0; i < wheel_lines * std::abs(notches); ++i) {
    check_size(p);
    if (notches > 0 ? v.at_end != 0 : v.page_top == 0) break;
    v.read_pos = v.page_top;
    if (notches > 0) {
      line_down(p);
    } else {
      line_up_or_home(p);
    }
    v.page_top = v.read_pos;
    draw_step(p);
  }
}

Outcome mouse_action(Context& p) {
  ui::Kit& kit = p.kit;
  ViewerState& v = p.viewer;
  if (const int notches = ui::mouse_wheel(kit); notches != 0 && !v.fits_one_screen) {
    wheel_step(p, notches);
    return Outcome::none;
  }
  ui::mouse_poll(kit);
  if (kit.mouse.right_down != 0) {
    ui::mouse_wait_release(kit);
    return Outcome::leave;
  }
  if (kit.mouse.left_down == 0) return Outcome::none;
  ui::pixel_to_cell(kit);
  const Zone zone = zone_at(kit.screen.cursor_col);
  if (zone == Zone::esc || zone == Zone::gap) {
    ui::mouse_wait_release(kit);
    return zone == Zone::esc ? Outcome::leave : Outcome::none;
  }
  check_size(p);
  if (v.fits_one_screen) return Outcome::none;
  v.read_pos = v.page_top;
  switch (zone) {
    case Zone::page_up:
      ui::scroll_delay(kit);
      ui::scroll_delay(kit);
      page_up(p);
      break;
    case Zone::up:
      line_up_or_home(p);
      ui::scroll_delay(kit);
      break;
    case Zone::down:
      if (v.at_end == 1) return Outcome::none;
      line_down(p);
      ui::scroll_delay(kit);
      break;
    case Zone::page_down:
      if (v.at_end == 1) return Outcome::none;
      ui::scroll_delay(kit);
      ui::scroll_delay(kit);
      page_down(p);
      break;
    case Zone::home:
      view_home(p);
      break;
    case Zone::end:
      view_end(p);
      break;
    case Zone::esc:
    case Zone::gap:
      break;
  }
  return Outcome::moved;
}

Outcome key_action(Context& p, std::string_view name) {
  ViewerState& v = p.viewer;
  const platform::KeyCode key = ui::read_key(p.kit);
  const std::uint8_t scan = platform::key_scan(key);
  const std::uint8_t upper = ui::to_upper(platform::key_char(key));
  check_size(p);
  if (upper == '/' || scan == scan_f7 || upper == 'N') {
    if (!find_text(p, upper != 'N')) return Outcome::toggled;
    return v.fits_one_screen ? Outcome::toggled : Outcome::moved;
  }
  if (upper == 'E') {
    next_encoding(p, name);
    return Outcome::toggled;
  }
  if (scan == scan_v) {
    v.show_line_ends = !v.show_line_ends;
    return Outcome::toggled;
  }
  if (scan == scan_f1 || scan == scan_f2) {
    v.show_translated = scan == scan_f2;
    return Outcome::toggled;
  }
  if (platform::key_char(key) == escape) return Outcome::leave;
  if (v.fits_one_screen) return Outcome::none;
  v.read_pos = v.page_top;
  switch (key) {
    case platform::key::page_down:
      if (v.at_end == 1) return Outcome::none;
      page_down(p);
      break;
    case platform::key::page_up:
      page_up(p);
      break;
    case platform::key::home:
      view_home(p);
      break;
    case platform::key::end:
      view_end(p);
      break;
    case platform::key::down:
      line_down(p);
      break;
    case platform::key::up:
      line_up_or_home(p);
      break;
    default:  // the same page again
      break;
  }
  return Outcome::moved;
}

void input_loop(Context& p, std::string_view name) {
  ViewerState& v = p.viewer;
  bool rest_first = false;
  for (;;) {
    // A held button whose last action moved nothing waits a moment before acting again.
    if (rest_first) p.machine.idle();
    rest_first = false;
    v.action_bytes = 0;
    const std::uint64_t top = v.page_top;
    bool by_mouse = true;
    Outcome outcome = mouse_action(p);
    if (outcome == Outcome::none) {
      if (!ui::key_ready(p.kit)) {
        p.machine.idle();
        continue;
      }
      by_mouse = false;
      outcome = key_action(p, name);
    }
    switch (outcome) {
      case Outcome::leave:
        return;
      case Outcome::none:
        break;
      case Outcome::moved:
        v.page_top = v.read_pos;
        draw_step(p);
        break;
      case Outcome::toggled:
        redraw_toggled(p);
        break;
    }
    if (v.stopped) return;
    rest_first = by_mouse && v.page_top == top;
  }
}

void show_empty_file(Context& p) {
  ui::put_text_at(p.kit, 12, 35, "EMPTY FILE!", p.settings.attr_normal);
  ui::beep(p.kit, ui::beep_normal);
  for (int i = 0; i < 20; ++i) ui::delay(p.kit, 10);
}

// Opens the file; false when there is nothing to show.
bool open_file(Context& p, std::string_view name) {
  ViewerState& v = p.viewer;
  if (p.machine.dos().open(name, platform::OpenMode::read, v.handle) != platform::dos_error::none) {
    return false;
  }
  v.file_open = true;
  v.file_size = file_size(p);
  if (v.file_size == 0) {
    show_empty_file(p);
    return false;
  }
  resolve_file_encoding(p);
  draw_encoding(p);
  return true;
}

}  // namespace

void draw_view_key_bar(Context& p, std::string_view name) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  s.text_attr = p.run.menu_attr;
  ui::set_window(s, key_bar_row, 0, key_bar_row, 79);
  ui::clear_window(kit);
  s.transparent_spaces = true;
  ui::put_text_at(kit, key_bar_row, key_bar_labels_col, key_bar_labels, p.settings.attr_highlight);
  s.transparent_spaces = false;
  s.text_attr = p.settings.attr_mark;
  unsigned offset = (key_bar_row * 80 + 1) * 2;
  for (std::size_t i = 0; i < name.size() && i < shown_name_length; ++i) {
    offset = ui::put_cell(kit, static_cast<std::uint8_t>(name[i]), offset);
  }
  s.text_attr = p.settings.attr_normal;
}

void view_file(Context& p, std::string_view name) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  ViewerState& v = p.viewer;
  const ScreenKeep kept = keep_screen(s);

  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 0, 0, 24, 79);
  if (!ui::save_window(kit)) return;

  ui::mouse_set_limits(kit, 8, 616, 192, 192);
  kit.mouse.mouse_x = 352;
  kit.mouse.mouse_y = 192;
  ui::mouse_move_to(kit);
  draw_view_key_bar(p, name);

  // Everything but the display switches and the last text found starts afresh; the encoding is
  // the one chosen for this file.
  ViewerState fresh;
  fresh.show_line_ends = v.show_line_ends;
  fresh.show_translated = v.show_translated;
  fresh.chosen_encoding = config::chosen_encoding(p.text_settings, p.machine.dos(), name);
  fresh.find_text = std::move(v.find_text);
  v = std::move(fresh);

  if (open_file(p, name)) {
    view_home(p);
    v.page_top = v.read_pos;
    if (draw_page(p)) {
      v.fits_one_screen = true;
      v.at_end = 0;
    }
    if (!v.stopped) input_loop(p, name);
  }

  if (v.file_open) p.machine.dos().close(v.handle);
  v.file_open = false;
  ui::set_window(s, 0, 0, 24, 79);
  ui::restore_window(kit);
  s.cursor_row = kept.cursor_row;
  s.cursor_col = kept.cursor_col;
  s.text_attr = kept.text_attr;
  ui::set_window(s, kept.win_top, kept.win_left, kept.win_bottom, kept.win_right);
  s.transparent_spaces = kept.transparent_spaces;
  ui::set_cursor(kit);
  ui::mouse_limits_list(kit);
  ui::cell_to_pixel(kit);
  ui::mouse_move_to(kit);
}

void view_file(Context& p) {
  view_file(p, p.file_list.current_name());
}

}  // namespace lorvane::viewer
