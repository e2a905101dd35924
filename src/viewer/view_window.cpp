// The window over the file, the line and page movements, and drawing a page.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "print/box_chars.h"
#include "shell/program.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "viewer/view_internal.h"
#include "viewer/viewer.h"

namespace lorvane::viewer {

namespace {

constexpr int text_rows = 24;
constexpr int page_lines = 24;
constexpr unsigned text_cells = text_rows * 80;
constexpr std::uint8_t line_end = 0x0A;
constexpr std::uint8_t line_end_mark = 0x11;

// A key or click that has read this much is a long scan (a huge line, End on a huge file): from
// then on every read looks at the keyboard first, so Esc stops it at once. Ordinary moves stay
// below it and leave typed-ahead keys alone.
constexpr std::uint64_t quiet_scan_bytes = 64 * 1024;
constexpr std::uint8_t escape = 0x1B;

bool loaded(const ViewerState& v) {
  return v.window_offset != nothing_loaded;
}

// Keys other than Esc typed during a long scan are dropped, as the printing drops them.
bool escape_pressed(Program& p) {
  while (ui::key_ready(p.kit)) {
    if (platform::key_char(ui::read_key(p.kit)) == escape) return true;
  }
  return false;
}

// Reads up to `count` bytes from `offset`; a failed seek or read counts as 0 bytes read, and so
// does every read once Esc has stopped a scan: the data ends there and every scan with it.
std::size_t read_at(Program& p, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
  ViewerState& v = p.viewer;
  platform::Dos& dos = p.machine.dos();
  if (!v.stopped && v.action_bytes >= quiet_scan_bytes && escape_pressed(p)) v.stopped = true;
  if (v.stopped) return 0;
  if (v.handle_pos != offset) {
    std::uint64_t position = 0;
    if (dos.seek(v.handle, static_cast<std::int64_t>(offset), platform::SeekOrigin::start,
                 position) != platform::dos_error::none ||
        position != offset) {
      v.handle_pos = nothing_loaded;
      return 0;
    }
    v.handle_pos = offset;
  }
  std::size_t done = 0;
  if (dos.read(v.handle, into, count, done) != platform::dos_error::none) {
    v.handle_pos = nothing_loaded;
    return 0;
  }
  v.handle_pos = offset + done;
  v.bytes_read += done;
  v.action_bytes += done;
  return done;
}

// The whole window from `offset`.
void load_window(Program& p, std::uint64_t offset) {
  ViewerState& v = p.viewer;
  v.window_offset = offset;
  v.valid_end = read_at(p, offset, v.view_buffer.data(), window_size);
}

void slide_forward(Program& p) {
  ViewerState& v = p.viewer;
  v.window_moved = true;
  std::memmove(v.view_buffer.data(), v.view_buffer.data() + half_size, half_size);
  v.window_offset += half_size;
  v.valid_end = half_size + read_at(p, v.window_offset + half_size,
                                    v.view_buffer.data() + half_size, half_size);
}

// False when the lower half cannot be read: the window is then dropped.
bool slide_backward(Program& p) {
  ViewerState& v = p.viewer;
  v.window_moved = true;
  std::memmove(v.view_buffer.data() + half_size, v.view_buffer.data(), half_size);
  v.valid_end = std::min(window_size, half_size + v.valid_end);
  v.window_offset -= half_size;
  const bool whole = read_at(p, v.window_offset, v.view_buffer.data(), half_size) == half_size;
  clear_text_area(p);
  if (!whole) v.window_offset = nothing_loaded;
  return whole;
}

// read_pos steps past the next line end (true), or stops at the end of the file (false).
bool skip_past_line_end(Program& p) {
  ViewerState& v = p.viewer;
  for (;;) {
    if (loaded(v) && v.read_pos >= v.window_offset && v.read_pos < v.window_offset + v.valid_end) {
      const std::uint8_t* from = v.view_buffer.data() + (v.read_pos - v.window_offset);
      const std::uint8_t* end = v.view_buffer.data() + v.valid_end;
      if (const void* hit = std::memchr(from, line_end, static_cast<std::size_t>(end - from))) {
        v.read_pos += static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(hit) - from) + 1;
        return true;
      }
      v.read_pos = v.window_offset + v.valid_end;
    }
    const int byte = next_byte(p);
    if (byte == end_of_file) return false;
    if (byte == line_end) return true;
  }
}

// read_pos steps back onto the line end before it (true), or to the beginning (false).
bool back_onto_line_end(Program& p) {
  ViewerState& v = p.viewer;
  for (;;) {
    if (loaded(v) && v.read_pos > v.window_offset && v.read_pos - v.window_offset <= v.valid_end) {
      const auto first = v.view_buffer.begin();
      const auto from = first + static_cast<std::ptrdiff_t>(v.read_pos - v.window_offset);
      const auto hit =
          std::find(std::make_reverse_iterator(from), std::make_reverse_iterator(first), line_end);
      if (hit.base() != first) {
        v.read_pos = v.window_offset + static_cast<std::uint64_t>(hit.base() - first) - 1;
        return true;
      }
      v.read_pos = v.window_offset;
    }
    const int byte = prev_byte(p);
    if (byte == beginning_of_file) return false;
    if (byte == line_end) return true;
  }
}

void scroll_text_up(Program& p) {
  p.machine.video().scroll_up(0, 0, text_rows - 1, 79, 1, p.kit.screen.text_attr);
}

void scroll_text_down(Program& p) {
  platform::Video& video = p.machine.video();
  for (int row = text_rows - 1; row > 0; --row) {
    for (int col = 0; col < 80; ++col) video.at(row, col) = video.at(row - 1, col);
  }
  for (int col = 0; col < 80; ++col) video.at(0, col) = {' ', p.kit.screen.text_attr};
}

}  // namespace

void clear_text_area(Program& p) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 0, 0, text_rows - 1, 79);
  ui::clear_window(p.kit);
}

std::uint64_t file_size(Program& p) {
  ViewerState& v = p.viewer;
  std::uint64_t size = 0;
  v.handle_pos = nothing_loaded;
  if (p.machine.dos().seek(v.handle, 0, platform::SeekOrigin::end, size) !=
      platform::dos_error::none) {
    return 0;
  }
  v.handle_pos = size;
  return size;
}

int next_byte(Program& p) {
  ViewerState& v = p.viewer;
  for (;;) {
    if (loaded(v) && v.read_pos >= v.window_offset) {
      const std::uint64_t at = v.read_pos - v.window_offset;
      if (at < v.valid_end) {
        ++v.read_pos;
        return v.view_buffer[static_cast<std::size_t>(at)];
      }
      if (at == v.valid_end) {
        if (v.valid_end < window_size) {
          v.at_end = 1;
          return end_of_file;
        }
        slide_forward(p);
        continue;
      }
    }
    // read_pos left the window (a page longer than the window): load the half it lies in.
    v.window_moved = true;
    load_window(p, v.read_pos - v.read_pos % half_size);
    // A file that has shrunk ends where its data ends.
    v.read_pos = std::min(v.read_pos, v.window_offset + v.valid_end);
  }
}

int prev_byte(Program& p) {
  ViewerState& v = p.viewer;
  for (;;) {
    if (v.read_pos == 0) return beginning_of_file;
    if (loaded(v) && v.read_pos > v.window_offset && v.read_pos - v.window_offset <= v.valid_end) {
      --v.read_pos;
      return v.view_buffer[static_cast<std::size_t>(v.read_pos - v.window_offset)];
    }
    if (loaded(v) && v.read_pos == v.window_offset) {
      if (!slide_backward(p)) return beginning_of_file;
      continue;
    }
    // read_pos left the window: load it with the byte before read_pos in the upper half.
    const std::uint64_t half = (v.read_pos - 1) - (v.read_pos - 1) % half_size;
    v.window_moved = true;
    load_window(p, half >= half_size ? half - half_size : 0);
    if (v.read_pos > v.window_offset + v.valid_end) v.read_pos = v.window_offset + v.valid_end;
  }
}

void line_down(Program& p) {
  ViewerState& v = p.viewer;
  v.at_start = false;
  if (v.at_end != 0) return;
  const std::uint64_t start = v.read_pos;
  if (!skip_past_line_end(p)) {
    v.read_pos = start;
    return;
  }
  if (v.bulk_move || v.scrolled) return;
  v.scrolled = true;
  // A top line that ran on into row 1 would leave its tail behind: redraw from clean rows.
  if (v.top_line_spilled) {
    clear_text_area(p);
  } else {
    scroll_text_up(p);
  }
}

void line_up(Program& p) {
  ViewerState& v = p.viewer;
  v.at_end = 0;
  if (prev_byte(p) == beginning_of_file) {
    v.at_start = true;
    return;
  }
  if (!back_onto_line_end(p)) {
    view_home(p);
    return;
  }
  if (!v.bulk_move && !v.scrolled) {
    v.scrolled = true;
    scroll_text_down(p);
  }
  next_byte(p);
}

void page_down(Program& p) {
  ViewerState& v = p.viewer;
  v.bulk_move = true;
  for (int i = 0; i < page_lines && v.at_end == 0; ++i) line_down(p);
  v.bulk_move = false;
  clear_text_area(p);
}

void page_up(Program& p) {
  ViewerState& v = p.viewer;
  v.bulk_move = true;
  for (int i = 0; i < page_lines && !v.at_start; ++i) line_up(p);
  v.bulk_move = false;
  if (v.at_start) {
    view_home(p);
  } else {
    clear_text_area(p);
  }
}

void view_home(Program& p) {
  ViewerState& v = p.viewer;
  v.at_end = 0;
  v.at_start = false;
  if (v.window_offset != 0) load_window(p, 0);
  v.read_pos = 0;
  clear_text_area(p);
}

void view_end(Program& p) {
  ViewerState& v = p.viewer;
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 7, 30, 9, 50);
  ui::clear_window(p.kit);
  ui::draw_frame(p.kit);
  ui::put_text_at(p.kit, 8, 32,
                  "\x01R"
                  "eading \x01"
                  "file ... ",
                  s.text_attr);
  p.machine.present();

  // Paging forward would stop at the start of the last line: find it from the end.
  v.read_pos = file_size(p);
  v.read_pos = back_onto_line_end(p) ? v.read_pos + 1 : 0;
  v.at_end = 1;
  page_up(p);
  line_down(p);
  v.at_end = 2;
}

bool draw_page(Program& p) {
  ViewerState& v = p.viewer;
  const SettingsRecord& settings = p.settings;
  ui::Kit& kit = p.kit;
  v.scrolled = false;
  if (v.window_moved) {
    clear_text_area(p);
    v.window_moved = false;
  }
  kit.screen.text_attr = settings.attr_normal;
  v.read_pos = v.page_top;
  v.lines_on_page = 0;
  v.top_line_spilled = false;

  unsigned row = 0;
  unsigned column = 0;  // counted from the line's start; past 79 the line runs on into the next row
  // Output past the last cell of the text area is cut off.
  const auto put = [&](std::uint8_t ch) {
    const unsigned cell = row * 80 + column;
    if (cell >= text_cells) return;
    ui::put_cell(kit, ch, cell * 2);
    if (row == 0 && column >= 80) v.top_line_spilled = true;
  };

  for (;;) {
    int byte;
    if (row * 80 + column >= text_cells) {
      // Nothing more of this line can show: on to its end.
      if (!skip_past_line_end(p)) return true;
      byte = line_end;
    } else {
      byte = next_byte(p);
      if (byte == end_of_file) return true;
    }
    switch (byte) {
      case 0x0D:
      case 0x1A:
        break;
      case line_end:
        if (v.show_line_ends) put(line_end_mark);
        ++v.lines_on_page;
        ++row;
        column = 0;
        if (row == text_rows) return false;
        break;
      case 0x09:
        do {
          put(' ');
          ++column;
        } while (column % 8 != 0);
        break;
      case 0x08:
        if (column % 80 != 0) --column;  // never back past the row's first cell
        break;
      default: {
        auto ch = static_cast<std::uint8_t>(byte);
        if (ch < 0x20 && settings.filter_on != 0) break;
        if (v.show_translated) ch = printer::translate_box_char(settings.user_box_chars, ch);
        put(ch);
        ++column;
        break;
      }
    }
  }
}

}  // namespace lorvane::viewer
