#pragma once
// The state of the line formatter. The print job resets the per-file fields before each file
// and each copy; everything else carries on from block to block.

#include <array>
#include <cstdint>

namespace lorvane::print {

namespace abort_code {
inline constexpr std::uint8_t go_on = 0;
inline constexpr std::uint8_t this_file = 1;
inline constexpr std::uint8_t all = 2;
inline constexpr std::uint8_t at_sheet_pause = 4;
}  // namespace abort_code

struct FormatState {
  std::uint16_t work_left = 0;   // left margin in force, taken at every block start
  std::uint16_t work_right = 0;  // right margin in force (6 less with line numbers); 0 = none
  std::uint32_t line_used = 0;   // characters on the output line after margin and number
  std::uint16_t page_lines = 1;  // 1 at the start of a file, 6 after a header box
  // Pages are counted in 64 bits: a file of form feeds has as many pages as bytes.
  std::uint64_t page_number = 1;
  std::uint64_t start_page = 1;
  std::uint64_t last_page = 1;
  bool range_active = false;  // a page range was asked for
  bool skipping = false;      // pages before start_page are formatted without output
  bool range_done = false;    // the last page of the range is complete
  // Numbers every output line when line numbers are on; printed as its last five digits.
  std::uint32_t line_number = 1;
  std::uint8_t last_char = 0;  // last input byte examined other than LF; FF after a page break
  std::uint8_t blank_run = 0;  // line ends since the last character that was not a LF
  bool after_lf = false;
  bool wrapped = false;     // the current input line was wrapped at least once
  bool page_empty = false;  // a page ended and nothing above 0x20 has been examined since
  bool file_start = false;  // set before the first block of a file
  std::uint8_t abort_state = abort_code::go_on;
  bool preview = false;  // counting pages only: nothing is written
  // Leading blanks still to be dropped at the start of the next block, when a line's indent
  // runs over the end of a block.
  std::uint32_t pending_skip = 0;

  // The current line as far as it is held back at the end of the output buffer between blocks,
  // because a wrap may still cut it or its trailing blanks may still go: the buffer's last
  // `held_bytes` bytes, not yet translated.
  std::uint32_t held_bytes = 0;
  bool lead_pending = false;  // the current line's margin and number are not sent yet
  // The last page of the range ended with the form-feed code: nothing more is sent for it.
  bool range_ended_by_feed = false;
  // The first bytes of a character that the last block cut off, completed by the next block.
  std::array<std::uint8_t, 4> partial{};
  std::uint8_t partial_length = 0;
  // The file just printed left characters on its last line (kept from file to file).
  bool line_open = false;
};

}  // namespace lorvane::print
