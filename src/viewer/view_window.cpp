// The window over the file, the line and page movements, and drawing a page.

#include <algorithm>
#include <cstring>
#include <iterator>
#include <span>

#include "print/box_chars.h"
#include "text/text_encoding.h"
#include "ui/keyboard.h"
#include "ui/screen.h"
#include "viewer/context.h"
#include "viewer/view_internal.h"
#include "viewer/viewer.h"

namespace lorvane::viewer {

namespace {

constexpr int text_rows = 24;
constexpr int page_lines = 24;
constexpr unsigned text_cells = text_rows * 80;
constexpr std::uint8_t line_end = 0x0A;
constexpr std::uint8_t line_end_mark = 0x11;

constexpr std::uint8_t wide_stand_in = 0x10;  // a wide character cut by the right edge
constexpr std::uint8_t not_a_box_char = 0xFF;

// A key or click that has read this much is a long scan (a huge line, End on a huge file): from
// then on every read looks at the keyboard first, so Esc stops it at once. Ordinary moves stay
// below it and leave typed-ahead keys alone.
constexpr std::uint64_t quiet_scan_bytes = 64 * 1024;
constexpr std::uint8_t escape = 0x1B;

bool loaded(const ViewerState& v) {
  return v.window_offset != nothing_loaded;
}

// Keys other than Esc typed during a long scan are dropped, as the printing drops them.
bool escape_pressed(Context& p) {
  while (ui::key_ready(p.kit)) {
    if (platform::key_char(ui::read_key(p.kit)) == escape) return true;
  }
  return false;
}

// Reads up to `count` bytes from `offset`; a failed seek or read counts as 0 bytes read, and so
// does every read once Esc has stopped a scan: the data ends there and every scan with it.
std::size_t read_at(Context& p, std::uint64_t offset, std::uint8_t* into, std::size_t count) {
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
void load_window(Context& p, std::uint64_t offset) {
  ViewerState& v = p.viewer;
  v.window_offset = offset;
  v.valid_end = read_at(p, offset, v.view_buffer.data(), window_size);
}

void slide_forward(Context& p) {
  ViewerState& v = p.viewer;
  v.window_moved = true;
  std::memmove(v.view_buffer.data(), v.view_buffer.data() + half_size, half_size);
  v.window_offset += half_size;
  v.valid_end = half_size + read_at(p, v.window_offset + half_size,
                                    v.view_buffer.data() + half_size, half_size);
}

// False when the lower half cannot be read: the window is then dropped.
bool slide_backward(Context& p) {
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

// read_pos steps past the next line end, or onto `cut` when no line end comes before it (true),
// or stops at the end of the file (false).
bool skip_past_line_end(Context& p, std::uint64_t cut) {
  ViewerState& v = p.viewer;
  for (;;) {
    if (v.read_pos >= cut) {
      // A cut at the very end of the file is no line of its own.
      if (next_byte(p) == end_of_file) return false;
      --v.read_pos;  // the byte just read is still in the window
      return true;
    }
    if (loaded(v) && v.read_pos >= v.window_offset && v.read_pos < v.window_offset + v.valid_end) {
      const std::uint64_t stop = std::min<std::uint64_t>(v.valid_end, cut - v.window_offset);
      const std::uint8_t* from = v.view_buffer.data() + (v.read_pos - v.window_offset);
      const std::uint8_t* end = v.view_buffer.data() + stop;
      if (const void* hit = std::memchr(from, line_end, static_cast<std::size_t>(end - from))) {
        v.read_pos += static_cast<std::uint64_t>(static_cast<const std::uint8_t*>(hit) - from) + 1;
        return true;
      }
      v.read_pos = v.window_offset + stop;
      if (v.read_pos >= cut) continue;
    }
    const int byte = next_byte(p);
    if (byte == end_of_file) return false;
    if (byte == line_end) return true;
  }
}

// read_pos steps back onto the line end before it (true), or to `floor` or the beginning of the
// file, whichever comes first (false).
bool back_onto_line_end(Context& p, std::uint64_t floor) {
  ViewerState& v = p.viewer;
  for (;;) {
    if (v.read_pos <= floor) return false;
    if (loaded(v) && v.read_pos > v.window_offset && v.read_pos - v.window_offset <= v.valid_end) {
      const auto first = v.view_buffer.begin();
      const auto low =
          first + static_cast<std::ptrdiff_t>(std::max(floor, v.window_offset) - v.window_offset);
      const auto from = first + static_cast<std::ptrdiff_t>(v.read_pos - v.window_offset);
      const auto hit =
          std::find(std::make_reverse_iterator(from), std::make_reverse_iterator(low), line_end);
      if (hit.base() != low) {
        v.read_pos = v.window_offset + static_cast<std::uint64_t>(hit.base() - first) - 1;
        return true;
      }
      v.read_pos = v.window_offset + static_cast<std::uint64_t>(low - first);
      if (v.read_pos <= floor) return false;
    }
    const int byte = prev_byte(p);
    if (byte == beginning_of_file) return false;
    if (byte == line_end) return true;
  }
}

// The start of the line (or piece of a long line) before the one that starts at `start` (> 0).
// A line end is looked for at most two pieces back: beyond that the pieces' fixed offsets tell.
std::uint64_t line_start_before(Context& p, std::uint64_t start) {
  ViewerState& v = p.viewer;
  const std::uint64_t floor = start > 2 * piece_bytes + 1 ? start - 1 - 2 * piece_bytes : 0;
  v.read_pos = start - 1;
  std::uint64_t line = 0;
  if (back_onto_line_end(p, floor)) {
    line = v.read_pos + 1;
  } else if (floor != 0) {
    return (start - 1) / piece_bytes * piece_bytes;
  }
  const std::uint64_t first_cut = piece_end(line);
  return first_cut < start ? first_cut + (start - 1 - first_cut) / piece_bytes * piece_bytes : line;
}

using print::Decoded;

// The character whose first byte (from 0x80 up) was just read, in a Latin-1 or UTF-8 file. A
// UTF-8 sequence is not read across `cut`; bytes read beyond the character are given back.
Decoded decode_at(Context& p, std::uint8_t first, print::TextEncoding encoding, std::uint64_t cut) {
  ViewerState& v = p.viewer;
  std::uint8_t bytes[4] = {first};
  std::size_t have = 1;
  for (;;) {
    const Decoded decoded = print::decode_char(std::span(bytes, have), encoding);
    if (decoded.length != 0) {
      v.read_pos -= have - decoded.length;
      return decoded;
    }
    int more = end_of_file;
    if (have < 4 && v.read_pos < cut) more = next_byte(p);
    if (more == end_of_file) {
      // Cut short by the end of the file or of a piece.
      v.read_pos -= have - 1;
      return {print::replacement_char, 1, false};
    }
    bytes[have++] = static_cast<std::uint8_t>(more);
  }
}

void scroll_text_up(Context& p) {
  p.machine.video().scroll_up(0, 0, text_rows - 1, 79, 1, p.kit.screen.text_attr);
}

void scroll_text_down(Context& p) {
  platform::Video& video = p.machine.video();
  for (int row = text_rows - 1; row > 0; --row) {
    for (int col = 0; col < 80; ++col) video.at(row, col) = video.at(row - 1, col);
  }
  for (int col = 0; col < 80; ++col) video.at(0, col) = {' ', p.kit.screen.text_attr};
}

}  // namespace

void clear_text_area(Context& p) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 0, 0, text_rows - 1, 79);
  ui::clear_window(p.kit);
}

std::uint64_t file_size(Context& p) {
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

std::uint64_t line_start_at(Context& p, std::uint64_t pos) {
  return pos == 0 ? 0 : line_start_before(p, pos + 1);
}

int next_byte(Context& p) {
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

int prev_byte(Context& p) {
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

void line_down(Context& p) {
  ViewerState& v = p.viewer;
  v.at_start = false;
  if (v.at_end != 0) return;
  const std::uint64_t start = v.read_pos;
  if (!skip_past_line_end(p, piece_end(start))) {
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

void line_up(Context& p) {
  ViewerState& v = p.viewer;
  v.at_end = 0;
  if (v.read_pos == 0) {
    v.at_start = true;
    return;
  }
  const std::uint64_t start = line_start_before(p, v.read_pos);
  if (start == 0) {
    view_home(p);
    return;
  }
  v.read_pos = start;
  if (!v.bulk_move && !v.scrolled) {
    v.scrolled = true;
    scroll_text_down(p);
  }
}

void page_down(Context& p) {
  ViewerState& v = p.viewer;
  v.bulk_move = true;
  for (int i = 0; i < page_lines && v.at_end == 0; ++i) line_down(p);
  v.bulk_move = false;
  clear_text_area(p);
}

void page_up(Context& p) {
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

void view_home(Context& p) {
  ViewerState& v = p.viewer;
  v.at_end = 0;
  v.at_start = false;
  if (v.window_offset != 0) load_window(p, 0);
  v.read_pos = 0;
  clear_text_area(p);
}

void view_end(Context& p) {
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
  const std::uint64_t size = file_size(p);
  v.read_pos = 0;
  if (size > 0) {
    v.read_pos = size - 1;
    v.read_pos = next_byte(p) == line_end ? size : line_start_before(p, size);
  }
  v.at_end = 1;
  page_up(p);
  line_down(p);
  v.at_end = 2;
}

bool draw_page(Context& p) {
  ViewerState& v = p.viewer;
  const SettingsRecord& settings = p.settings;
  ui::Kit& kit = p.kit;
  platform::Video& video = p.machine.video();
  v.scrolled = false;
  if (v.window_moved) {
    clear_text_area(p);
    v.window_moved = false;
  }
  kit.screen.text_attr = settings.attr_normal;
  v.read_pos = v.page_top;
  v.lines_on_page = 0;
  v.top_line_spilled = false;
  const print::TextEncoding encoding = v.encoding;

  unsigned row = 0;
  unsigned column = 0;  // counted from the line's start; past 79 the line runs on into the next row
  std::uint64_t cut = piece_end(v.page_top);
  std::uint64_t char_pos = 0;  // where the character being drawn starts in the file
  const auto attr = [&] {
    return char_pos >= v.match_start && char_pos < v.match_end ? settings.attr_highlight
                                                               : settings.attr_normal;
  };
  // Output past the last cell of the text area is cut off.
  const auto put_cell = [&](platform::Cell cell) {
    const unsigned at = row * 80 + column;
    if (at < text_cells) video.at_offset(at * 2) = cell;
    if (row == 0 && column >= 80 && at < text_cells) v.top_line_spilled = true;
    ++column;
  };
  const auto put = [&](std::uint8_t ch) { put_cell({ch, attr()}); };
  // A character code page 437 lacks, in one cell or two; a wide one that would be split by the
  // right edge shows as a stand-in there.
  const auto put_character = [&](char32_t ch, int width) {
    if (width == 2 && column % 80 == 79) {
      put(wide_stand_in);
      put(' ');
    } else {
      put_cell({'?', attr(), ch});
      if (width == 2) put_cell({' ', attr(), platform::right_half});
    }
  };
  const auto new_line = [&] {
    ++v.lines_on_page;
    ++row;
    column = 0;
    cut = piece_end(v.read_pos);
    return row == text_rows;
  };

  for (;;) {
    if (row * 80 + column >= text_cells) {
      // Nothing more of this line can show: on to its end.
      if (!skip_past_line_end(p, cut)) return true;
      if (new_line()) return false;
      continue;
    }
    char_pos = v.read_pos;
    if (v.read_pos >= cut) {
      // A long line's piece ends here: the next piece starts a row of its own.
      if (next_byte(p) == end_of_file) return true;
      --v.read_pos;
      if (new_line()) return false;
      continue;
    }
    const int byte = next_byte(p);
    if (byte == end_of_file) return true;
    if (encoding != print::TextEncoding::cp437 && byte >= 0x80) {
      const Decoded decoded = decode_at(p, static_cast<std::uint8_t>(byte), encoding, cut);
      if (!decoded.valid || decoded.ch < 0xA0) {
        // Invalid bytes and the controls from 0x80 to 0x9F: a stand-in, never the bytes.
        if (decoded.valid && settings.filter_on != 0) continue;
        put_character(print::replacement_char, 1);
      } else if (const auto glyph = print::cp437_byte(decoded.ch)) {
        put(v.show_translated ? printer::translate_box_char(settings.user_box_chars, *glyph)
                              : *glyph);
      } else if (const int width = print::display_width(decoded.ch); width == 0) {
        continue;  // combining marks and zero-width characters take no cell
      } else if (v.show_translated) {
        // Like every byte from 0x7F up that is no box character.
        for (int i = 0; i < width; ++i) {
          put(printer::translate_box_char(settings.user_box_chars, not_a_box_char));
        }
      } else {
        put_character(decoded.ch, width);
      }
      continue;
    }
    switch (byte) {
      case 0x0D:
      case 0x1A:
        break;
      case line_end:
        if (v.show_line_ends) put(line_end_mark);
        if (new_line()) return false;
        break;
      case 0x09:
        do {
          put(' ');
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
        break;
      }
    }
  }
}

}  // namespace lorvane::viewer
