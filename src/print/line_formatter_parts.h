#pragma once
// The line formatter's inside, shared by its two source files: the formatter's steps over a
// block (line_formatter.cpp) and a line's blanks, cut points, printed form and writing
// (line_formatter_output.cpp).

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <vector>

#include "print/box_chars.h"
#include "print/line_formatter.h"
#include "text/unicode_table.h"
#include "text/utf8_text.h"

namespace lorvane::print::formatting {

inline constexpr std::uint8_t tab = 0x09;
inline constexpr std::uint8_t line_feed = 0x0A;
inline constexpr std::uint8_t form_feed = 0x0C;
inline constexpr std::uint8_t carriage_return = 0x0D;
inline constexpr std::uint8_t skip_byte = 0xFF;  // never printed

// Between two looks at the buffer's level one step appends at most a block's worth of plain
// characters, or a line end with a piece of margin and a number; beyond the high-water mark the
// finished part of the buffer is written out. What stays is the current line held back: with a
// right margin at most a (16-bit) line's width of characters, else only its last trailing
// blanks, as many as a line end may trim.
inline constexpr std::size_t margin_piece = 1024;
inline constexpr std::size_t step_reserve = block_size + 2 * margin_piece;
inline constexpr std::size_t high_water = OutputBuffer::capacity - step_reserve;
// A line end trims trailing blanks back to the start of the line, or this far at most: as far
// as the widest line a right margin allows. Only a line with no right margin can end in more
// blanks; its first ones are printed.
inline constexpr std::size_t trim_reach = 65535;
static_assert(trim_reach + 16 <= high_water);

inline constexpr std::uint32_t unlimited = std::numeric_limits<std::uint32_t>::max();

inline constexpr std::size_t look_interval = 1024;

// Combining marks kept after one character on a line that may wrap; more go.
inline constexpr std::size_t zero_width_most = 30;

// The columns of the valid UTF-8 character at `ch`.
inline std::size_t char_width(const std::uint8_t* ch, std::size_t length) {
  return unicode::char_class(utf8_char(ch, length)) & unicode::width_bits;
}

inline bool is_blank(std::uint8_t byte) {
  return byte == ' ' || byte == tab;
}

// Where a wrap may cut a line: before a blank (which goes), or after , . - _ or a byte from 0x7B.
inline constexpr std::uint8_t cut_before = 1;
inline constexpr std::uint8_t cut_after = 2;
inline constexpr std::array<std::uint8_t, 256> cut_kinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  kinds[' '] = kinds[tab] = cut_before;
  for (const char ch : {',', '.', '-', '_'}) kinds[static_cast<std::uint8_t>(ch)] = cut_after;
  for (int byte = 0x7B; byte < 256; ++byte) kinds[byte] = cut_after;
  return kinds;
}();

// The last position from `stop` up to `end` whose byte is a cut point, or `end` when there is
// none; eight bytes at a time (each byte's test is exact, no carry crosses into the next).
std::size_t last_cut_point(const std::uint8_t* bytes, std::size_t stop, std::size_t end);

inline bool transcoding(const JobState& job) {
  return job.encoding != TextEncoding::cp437 || job.output_kind == OutputKind::characters;
}

// One run of the formatter over a block, or over the end of a file. Everything that must
// outlive it is in the format state and the output buffer: the current line's characters stay
// at the end of the buffer, untranslated, until nothing can cut or trim them any more, so that
// what is printed does not depend on where blocks end. Each output byte of a line is one column,
// but for the characters of UTF-8 output. `input_length` is the length of the file's bytes that
// `block` was made from, for the progress shown.
class Formatter {
 public:
  Formatter(FormatContext& context, std::span<const std::uint8_t> block, std::size_t input_length)
      : settings_(context.settings),
        state_(context.state),
        job_(context.job),
        out_(context.out),
        in_(block.data()),
        length_(block.size()),
        input_length_(input_length) {
    load_settings();
  }

  void run();
  void finish_file();

 private:
  void load_settings();
  void start_block();
  bool step();
  void put(std::uint8_t byte, bool from_tab);
  void place_char(std::size_t start);
  void put_char(const std::uint8_t* ch, std::size_t length);
  std::size_t zero_width_run() const;
  std::uint32_t columns(const std::uint8_t* bytes, std::size_t count) const {
    return utf8_ ? utf8_columns(bytes, count) : static_cast<std::uint32_t>(count);
  }
  bool place_run();
  template <bool utf8>
  std::size_t copy_plain(std::size_t from, std::size_t limit, std::uint8_t* to) const;
  bool line_end();
  bool mode_rule();
  void join_line();
  void place(std::uint8_t byte);
  void expand_tab();
  // The overflowing character is `byte`, or the UTF-8 one at `ch` when that is not null.
  void wrap_line(std::uint8_t byte, bool from_tab, const std::uint8_t* ch = nullptr,
                 std::size_t ch_length = 1);
  void new_line(bool skip = true);
  void emit_lead();
  void page_break(bool with_code);
  void show_page_number();
  void trim_trailing_blanks();
  void skip_blanks(std::uint32_t budget);
  std::uint32_t leading_blank_budget() const;
  void emit_line_number();
  void count_line_number();
  void poll_keyboard();

  // The printed form of a byte of code page 437 text, or of an ASCII character.
  std::uint8_t printed(std::uint8_t byte) const {
    return translate_ ? printer::translate_box_char(settings_.user_box_chars, byte) : byte;
  }
  bool prints_blank(const std::uint8_t* ch, std::size_t length) const;
  std::size_t blank_before(const std::uint8_t* line, std::size_t end) const;
  std::size_t cut_point(const std::uint8_t* line, std::size_t second, std::size_t end) const;
  // Box characters are translated once their line is done with, and characters take their
  // printed form; answers where the bytes from `to` on now begin.
  std::size_t translate(std::size_t from, std::size_t to) {
    if (utf8_) return print_characters(from, to);
    if (translate_) translate_boxes(from, to);
    return to;
  }
  void translate_boxes(std::size_t from, std::size_t to);
  std::size_t print_characters(std::size_t from, std::size_t to);
  std::size_t line_bytes() const { return out_.size() - line_out_start_; }
  bool discarding() const {
    return state_.skipping || state_.preview || state_.abort_state == abort_code::at_sheet_pause ||
           stopped_ || job_.output == nullptr;
  }
  void release_line();
  void hold_line();
  void spill();
  void write_finished();
  void finish_block();
  bool write_out(const std::uint8_t* bytes, std::size_t count);
  bool write_bulk(const std::uint8_t* bytes, std::size_t count);
  bool write_sheets(const std::uint8_t* bytes, std::size_t count);
  bool sheet_pause();

  const SettingsRecord& settings_;
  FormatState& state_;
  JobState& job_;
  OutputBuffer& out_;
  const std::uint8_t* in_;
  std::size_t length_;
  std::size_t input_length_;
  std::size_t pos_ = 0;  // next input byte to examine

  // Settings as they stand for this block.
  std::uint16_t width_ = 0;  // columns: work_right - work_left, as the 16-bit margins give it
  bool wrap_on_ = false;
  bool trim_ = false;  // trailing blanks go at a line end
  std::uint8_t mode_ = 0;
  // Bytes that need the step of their own (in UTF-8 text also a mark of no width and a
  // character that does not fit, which the run leaves to it).
  std::array<bool, 256> special_{};
  std::uint8_t control_limit_ = 0;  // every special byte is below it, or 0xFF
  std::uint16_t lines_per_page_ = 0;
  bool numbers_ = false;
  bool has_lead_ = false;              // lines begin with a margin or a number
  std::array<char, 6> number_text_{};  // the next line number as printed, and its blank
  std::uint32_t skip_budget_ = 0;      // leading blanks dropped at each new line
  bool translate_ = false;
  // The line holds UTF-8 characters (bytes from 0x80 up take the step of their own), printed
  // as code page 437 bytes when raw_out_.
  bool utf8_ = false;
  // Letters, digits and marks beyond ASCII are no cut point (text read as UTF-8 or Latin-1).
  bool words_ = false;
  bool raw_out_ = true;
  std::vector<std::uint8_t> printed_line_;  // a line's printed form, made before it replaces it

  // Where the current line's held bytes start in the buffer; what stands before is finished.
  std::size_t line_out_start_ = 0;
  // With no right margin, how many held bytes from line_out_start_ on are trailing blanks.
  std::size_t held_blanks_ = 0;
  std::vector<std::uint8_t> moved_;  // the characters a wrap carries to the next line

  // The keyboard is looked at after a byte once `look_interval` bytes have passed since the
  // last look, and after every byte while keys come in: a look costs a clock read on the
  // terminal machine, which itself reads the terminal only every few milliseconds, so a
  // closer watch would cost time and tell the user nothing sooner.
  std::size_t next_look_ = 0;
  bool key_seen_ = false;  // a key was read at the last look, or may wait after a prompt
  bool stopped_ = false;   // Esc at a write error or a sheet pause: the block ends unwritten
};

}  // namespace lorvane::print::formatting
