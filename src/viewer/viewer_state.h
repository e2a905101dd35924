#pragma once
// The viewer's state: a window of 10,240 bytes that slides over the file in halves of 5,120, and
// where the page and the movements stand. Positions are file offsets (64-bit), so the page top
// stays valid whatever the window does.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/dos/dos.h"

namespace lorvane::print {
enum class TextEncoding : std::uint8_t;  // text/text_encoding.h
}

namespace lorvane::viewer {

inline constexpr std::size_t window_size = 10240;
inline constexpr std::size_t half_size = 5120;
inline constexpr std::uint64_t nothing_loaded = std::numeric_limits<std::uint64_t>::max();

// A line longer than two pieces is shown and moved over in pieces, each on rows of its own, so
// that no move reads more than two pieces however long the line. The cuts lie at multiples of
// piece_bytes, found again the same way from either side.
inline constexpr std::uint64_t piece_bytes = 64 * 1024;
// Where the line (or piece) that starts at `start` is cut when no line end comes first: the
// first multiple of piece_bytes at least one piece on.
constexpr std::uint64_t piece_end(std::uint64_t start) {
  return (start + 2 * piece_bytes - 1) / piece_bytes * piece_bytes;
}

struct ViewerState {
  std::array<std::uint8_t, window_size> view_buffer{};
  std::uint64_t window_offset = nothing_loaded;  // file offset of view_buffer[0]
  std::size_t valid_end = 0;                     // window_size when the window is full
  std::uint64_t page_top = 0;                    // first byte of the line on row 0
  std::uint64_t read_pos = 0;                    // working position of movements and drawing
  std::uint8_t at_end = 0;  // 1: a read met the end of the file; 2: End placed the last page
  bool at_start = false;    // a backward move met the beginning of the file
  bool fits_one_screen = false;
  std::uint8_t lines_on_page = 0;  // line ends drawn on the last page
  bool scrolled = false;           // the text area was scrolled since the last page was drawn
  bool bulk_move = false;          // page moves: single-line moves do not scroll
  bool window_moved = false;       // the next draw clears the text area first
  bool top_line_spilled = false;   // the line on row 0 ran on into row 1
  // Kept from one viewing to the next.
  bool show_line_ends = false;
  bool show_translated = false;
  std::string find_text;  // the last text asked for, as typed
  // The file's encoding as chosen (set before viewing; the encoding key changes it) and as
  // resolved for this file.
  print::TextEncoding chosen_encoding{};  // automatic
  print::TextEncoding encoding{};
  // The last text found, highlighted while on the page: file offsets, empty when equal.
  std::uint64_t match_start = 0;
  std::uint64_t match_end = 0;
  std::uint64_t file_size = 0;  // as last measured; a change reloads the window

  bool file_open = false;
  platform::DosHandle handle = 0;
  std::uint64_t handle_pos = nothing_loaded;  // where the handle stands: reading on needs no seek
  std::uint64_t bytes_read = 0;               // what the window has cost, in file bytes
  // Long scans (a huge line, End on a huge file) look at the keyboard; Esc there stops them.
  std::uint64_t action_bytes = 0;  // read since the current key or click began
  bool stopped = false;            // Esc came during a scan: every read is empty, the viewer leaves
};

}  // namespace lorvane::viewer
