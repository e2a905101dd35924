#include "print/line_formatter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "print/box_chars.h"
#include "print/code_string.h"
#include "print/dates.h"
#include "text/text_encoding.h"
#include "text/unicode_table.h"
#include "text/utf8_text.h"

namespace lorvane::print {

namespace {

constexpr std::uint8_t tab = 0x09;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t form_feed = 0x0C;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t skip_byte = 0xFF;  // never printed

// Between two looks at the buffer's level one step appends at most a block's worth of plain
// characters, or a line end with a piece of margin and a number; beyond the high-water mark the
// finished part of the buffer is written out. What stays is the current line held back: with a
// right margin at most a (16-bit) line's width of characters, else only its last trailing
// blanks, as many as a line end may trim.
constexpr std::size_t margin_piece = 1024;
constexpr std::size_t step_reserve = block_size + 2 * margin_piece;
constexpr std::size_t high_water = OutputBuffer::capacity - step_reserve;
// A line end trims trailing blanks back to the start of the line, or this far at most: as far
// as the widest line a right margin allows. Only a line with no right margin can end in more
// blanks; its first ones are printed.
constexpr std::size_t trim_reach = 65535;
static_assert(trim_reach + 16 <= high_water);

constexpr std::uint32_t unlimited = std::numeric_limits<std::uint32_t>::max();

constexpr std::size_t look_interval = 1024;

// Combining marks kept after one character on a line that may wrap; more go.
constexpr std::size_t zero_width_most = 30;

// The columns of the valid UTF-8 character at `ch`.
std::size_t char_width(const std::uint8_t* ch, std::size_t length) {
  return unicode::char_class(utf8_char(ch, length)) & unicode::width_bits;
}

bool is_blank(std::uint8_t byte) {
  return byte == ' ' || byte == tab;
}

// Where a wrap may cut a line: before a blank (which goes), or after , . - _ or a byte from 0x7B.
constexpr std::uint8_t cut_before = 1;
constexpr std::uint8_t cut_after = 2;
constexpr std::array<std::uint8_t, 256> cut_kinds = [] {
  std::array<std::uint8_t, 256> kinds{};
  kinds[' '] = kinds[tab] = cut_before;
  for (const char ch : {',', '.', '-', '_'}) kinds[static_cast<std::uint8_t>(ch)] = cut_after;
  for (int byte = 0x7B; byte < 256; ++byte) kinds[byte] = cut_after;
  return kinds;
}();

// The last position from `stop` up to `end` whose byte is a cut point, or `end` when there is
// none; eight bytes at a time (each byte's test is exact, no carry crosses into the next).
std::size_t last_cut_point(const std::uint8_t* bytes, std::size_t stop, std::size_t end) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
  constexpr std::uint64_t highs = 0x8080808080808080;
  const auto equal = [&](std::uint64_t word, std::uint8_t value) {
    const std::uint64_t diff = word ^ (ones * value);
    return ~(((diff & low7) + low7) | diff | low7);
  };
  for (std::size_t top = end; top > stop;) {
    if (std::endian::native != std::endian::little || top - stop < 8) {
      while (top-- > stop) {
        if (cut_kinds[bytes[top]] != 0) return top;
      }
      return end;
    }
    std::uint64_t word;
    std::memcpy(&word, bytes + top - 8, 8);
    const std::uint64_t marks = equal(word, ' ') | equal(word, ',') | equal(word, '.') |
                                equal(word, '-') | equal(word, '_') |
                                ((((word & low7) + ones * (0x80 - 0x7B)) | word) & highs);
    if (marks != 0) return top - 8 + static_cast<std::size_t>(63 - std::countl_zero(marks)) / 8;
    top -= 8;
  }
  return end;
}

bool transcoding(const JobState& job) {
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

void Formatter::run() {
  start_block();
  while (pos_ < length_) {
    if (state_.range_done) break;
    if (out_.size() > high_water) spill();
    if (stopped_) break;
    const bool examined = !special_[in_[pos_]] && !key_seen_ ? place_run() : step();
    if (stopped_) break;
    // Bytes that are dropped count towards the next look too, so a file of nothing but
    // filtered control bytes still sees Esc.
    if ((examined && key_seen_) || pos_ >= next_look_) {
      poll_keyboard();
      if (state_.abort_state != abort_code::go_on) break;
    }
  }
  finish_block();
}

// The file ends: its last line is written as it stands (no line end came to trim it), and a
// margin and number that no character claimed are dropped.
void Formatter::finish_file() {
  state_.lead_pending = false;
  if (!job_.write_failed) {  // else the job has given up
    release_line();
    write_out(out_.data(), out_.size());
  }
  state_.line_open = state_.line_used > 0 && !discarding() && !job_.write_failed;
  out_.clear();
  state_.held_bytes = 0;
}

void Formatter::load_settings() {
  const bool compress = settings_.compress_on != 0;
  state_.work_left = compress ? settings_.compress_left_margin : settings_.left_margin;
  std::uint16_t right = compress ? settings_.compress_right_margin : settings_.right_margin;
  if (settings_.line_numbers == 1) right = static_cast<std::uint16_t>(right - 6);
  state_.work_right = right;
  width_ = static_cast<std::uint16_t>(state_.work_right - state_.work_left);
  wrap_on_ = state_.work_right != 0;
  trim_ = state_.work_left == 0;
  mode_ = settings_.print_mode <= 3 ? settings_.print_mode : 0;

  for (int byte = 0; byte < 0x20; ++byte) special_[byte] = settings_.filter_on == 1;
  control_limit_ = settings_.filter_on == 1 ? 0x20 : carriage_return + 1;
  for (std::uint8_t byte : {tab, line_feed, form_feed, carriage_return, skip_byte}) {
    special_[byte] = true;
  }
  lines_per_page_ = settings_.lines_per_page_printed;
  numbers_ = settings_.line_numbers == 1;
  has_lead_ = numbers_ || state_.work_left != 0;
  if (numbers_) {
    number_positions(state_.line_number % 100000, 5, false, number_text_.data());
    number_text_[5] = ' ';
  }
  skip_budget_ = leading_blank_budget();
  utf8_ = transcoding(job_);
  words_ = job_.encoding != TextEncoding::cp437;
  raw_out_ = job_.output_kind == OutputKind::raw;
  translate_ = settings_.box_mode == 1;
  line_out_start_ = out_.size() - std::min<std::size_t>(state_.held_bytes, out_.size());
  held_blanks_ = wrap_on_ ? 0 : out_.size() - line_out_start_;
}

void Formatter::start_block() {
  // Every look at the keyboard answers afresh; so does a block.
  state_.abort_state = abort_code::go_on;
  key_seen_ = job_.host != nullptr && job_.host->input_waiting();
  next_look_ = key_seen_ ? 0 : look_interval;

  if (state_.file_start) {
    state_.file_start = false;
    state_.line_used = 0;
    state_.pending_skip = 0;
    // Also while skipping, so that the skipped pages count their lines as a full print does.
    if (has_lead_) new_line();
  }
  if (state_.pending_skip != 0) {
    const std::uint32_t budget = state_.pending_skip;
    state_.pending_skip = 0;
    skip_blanks(budget);
  }
}

// One input byte through every rule, in order; false when the byte was skipped.
bool Formatter::step() {
  const std::uint8_t byte = in_[pos_++];
  if (byte == line_feed) return line_end();  // it leaves last_char as it is
  if (byte == carriage_return || byte == skip_byte) return false;
  if (byte == tab) {
    put(byte, true);
    return true;
  }
  if (utf8_ && byte >= 0x80) {
    place_char(pos_ - 1);
    return true;
  }
  state_.last_char = byte;
  if (byte > 0x20) state_.page_empty = false;
  if (settings_.filter_on == 1 && byte < 0x20 && byte != form_feed) return false;
  if (byte == form_feed) {
    if (mode_ != 0) return false;
    state_.page_lines = settings_.page_length;
    new_line();
    state_.last_char = form_feed;
    return true;
  }
  put(byte, false);
  return true;
}

// A character that goes on the line (a tab as the blanks it expands to).
void Formatter::put(std::uint8_t byte, bool from_tab) {
  state_.last_char = from_tab ? ' ' : byte;
  if (byte > 0x20) state_.page_empty = false;
  state_.blank_run = 0;
  state_.after_lf = false;
  if (from_tab) {
    expand_tab();
  } else {
    place(byte);
  }
}

// The UTF-8 character that starts at `start` (made valid as the block was made).
void Formatter::place_char(std::size_t start) {
  const std::size_t length = utf8_length(in_[start]);
  pos_ = start + length;
  state_.last_char = in_[start];
  state_.page_empty = false;
  state_.blank_run = 0;
  state_.after_lf = false;
  put_char(in_ + start, length);
}

// A wide character that does not fit moves to the next line whole; one of no width stays with
// the character before it.
void Formatter::put_char(const std::uint8_t* ch, std::size_t length) {
  const auto width = static_cast<std::uint32_t>(char_width(ch, length));
  if (wrap_on_ && width > 0 && state_.line_used + width > width_ && state_.line_used > 0) {
    wrap_line(ch[0], false, ch, length);
    return;
  }
  // A line that may still wrap is held whole: characters of no width, which never make it
  // wrap, are kept to a few after each character so that it stays within bounds.
  if (width == 0 && wrap_on_ && zero_width_run() >= zero_width_most) return;
  if (state_.lead_pending) emit_lead();
  out_.emit({ch, length});
  state_.line_used += width;
}

// The characters of no width at the end of the held line, up to zero_width_most.
std::size_t Formatter::zero_width_run() const {
  const std::uint8_t* line = out_.data() + line_out_start_;
  std::size_t end = line_bytes();
  std::size_t count = 0;
  while (end > 0 && count < zero_width_most) {
    std::size_t start = end - 1;
    while (start > 0 && (line[start] & 0xC0) == 0x80) --start;
    if (char_width(line + start, end - start) != 0) break;
    ++count;
    end = start;
  }
  return count;
}

// A run of characters that fits the line, placed at once: plain bytes, and in UTF-8 text the
// characters beyond ASCII that take a column or two. A mark of no width, or a character that
// does not fit, takes its own step.
bool Formatter::place_run() {
  std::size_t room = std::numeric_limits<std::size_t>::max();  // columns left on the line
  if (wrap_on_) {
    room = state_.line_used < width_ ? width_ - state_.line_used : 0;
    if (room == 0) return step();  // the first character already overflows: it wraps the line
  }
  if (utf8_ && in_[pos_] >= 0x80) {
    const std::size_t width = char_width(in_ + pos_, utf8_length(in_[pos_]));
    if (width == 0 || width > room) return step();
  }
  if (state_.lead_pending) emit_lead();
  const std::size_t start = pos_;
  std::uint8_t* const to = out_.reserve(length_ - start + 8);
  std::size_t at = start;
  std::size_t last = start;  // where the last character placed begins
  std::size_t columns = 0;
  for (;;) {
    const std::size_t limit = room - columns >= length_ - at ? length_ : at + (room - columns);
    const std::size_t stop = !utf8_ ? copy_plain<false>(at, limit, to + (at - start))
                             : at < length_ && in_[at] < 0x80
                                 ? copy_plain<true>(at, limit, to + (at - start))
                                 : at;
    if (stop != at) last = stop - 1;
    columns += stop - at;  // one byte a column
    at = stop;
    if (!utf8_ || at == length_ || in_[at] < 0x80) break;
    const std::size_t length = utf8_length(in_[at]);
    const std::size_t width = char_width(in_ + at, length);
    if (width == 0 || columns + width > room) break;
    // The room reserved takes four bytes; the block may end sooner.
    if (at + 4 <= length_) {
      std::memcpy(to + (at - start), in_ + at, 4);
    } else {
      std::memcpy(to + (at - start), in_ + at, length);
    }
    last = at;
    at += length;
    columns += width;
  }
  const std::size_t count = at - start;
  out_.commit(count);
  if (state_.page_empty) {
    state_.page_empty =
        std::none_of(in_ + start, in_ + at, [](std::uint8_t b) { return b > 0x20; });
  }
  state_.last_char = in_[last];  // of a UTF-8 character its first byte, as its own step keeps
  state_.blank_run = 0;
  state_.after_lf = false;
  state_.line_used += static_cast<std::uint32_t>(columns);
  pos_ = at;
  return true;
}

// Copies the plain bytes from `from` on to `to` until a special byte (in
// UTF-8, also a byte from 0x80 up) or `limit`, and answers where it stopped. Works eight bytes
// at a time: a word is stored whole, so writes may pass the run by up to seven bytes (the caller
// reserved the room) and reads may pass it within the block. Every special byte is below
// `control_limit_` or 0xFF; the lowest such byte a word shows is exact (only bytes above a
// match can be flagged wrongly).
template <bool utf8>
std::size_t Formatter::copy_plain(std::size_t from, std::size_t limit, std::uint8_t* to) const {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  const std::uint8_t* const in = in_;
  const std::array<bool, 256>& special = special_;
  const auto plain = [&](std::uint8_t byte) { return !special[byte] && (!utf8 || byte < 0x80); };
  const std::uint64_t below = ones * control_limit_;
  const std::size_t start = from;
  while (from < limit) {
    if (std::endian::native != std::endian::little || from + 8 > length_) {
      for (; from < limit && plain(in[from]); ++from) to[from - start] = in[from];
      return from;
    }
    std::uint64_t word;
    std::memcpy(&word, in + from, 8);
    std::memcpy(to + (from - start), &word, 8);
    std::uint64_t marks = ((word - below) & ~word) | ((~word - ones) & word);
    if constexpr (utf8) marks |= word;
    marks &= highs;
    if (marks == 0) {
      from += 8;
      continue;
    }
    const std::size_t at = from + static_cast<std::size_t>(std::countr_zero(marks)) / 8;
    if (at >= limit) return limit;
    if (!plain(in[at])) return at;
    from = at + 1;  // a control character that prints
  }
  return limit;
}

// A line feed; false when the print mode drops it.
bool Formatter::line_end() {
  trim_trailing_blanks();
  if (settings_.linefeed_strip == 1) {
    if (!state_.after_lf) {
      state_.after_lf = true;
      join_line();
      return true;
    }
    new_line();
    if (state_.blank_run < 0xFF) ++state_.blank_run;
    mode_rule();
    return true;
  }
  state_.after_lf = true;
  if (settings_.smart_mode == 1 && state_.wrapped) {
    state_.wrapped = false;
    join_line();
    return true;
  }
  return mode_rule();
}

// Modes 0 and 1 keep every line end, mode 2 at most one blank line in a row, mode 3 none.
bool Formatter::mode_rule() {
  if ((mode_ == 2 && state_.blank_run > 1) || (mode_ == 3 && state_.blank_run > 0)) return false;
  new_line();
  if (state_.blank_run < 0xFF) ++state_.blank_run;
  return true;
}

// The line end becomes a space, after the next line's leading blanks are dropped.
void Formatter::join_line() {
  if (skip_budget_ != 0) skip_blanks(skip_budget_);
  place(' ');
}

void Formatter::place(std::uint8_t byte) {
  if (wrap_on_ && state_.line_used >= width_ && state_.line_used > 0) {
    wrap_line(byte, false);
    return;
  }
  if (state_.lead_pending) emit_lead();
  out_.emit_byte(byte);
  ++state_.line_used;
}

// Tab stops every 8 columns from the left margin; from column 7 (mod 8) a tab gives 9 spaces.
// A tab that does not fit the line wraps it as one character and is expanded anew on the next;
// on an empty line it gives no more blanks than the line holds.
void Formatter::expand_tab() {
  const std::uint32_t column = state_.line_used % 8;
  std::uint32_t spaces = column == 7 ? 9 : 8 - column;
  if (wrap_on_ && state_.line_used + spaces > width_) {
    if (state_.line_used > 0) {
      wrap_line(tab, true);
      return;
    }
    spaces = std::max<std::uint32_t>(width_, 1);
  }
  if (state_.lead_pending) emit_lead();
  std::memset(out_.reserve(spaces), ' ', spaces);
  out_.commit(spaces);
  state_.line_used += spaces;
}

// The character `byte` (a tab when `from_tab`) does not fit on the line. The characters after
// the cut and the overflowing one are formatted again on the next line. Every blank and box
// character is a cut point, so what follows the last cut point holds none: it moves on whole.
void Formatter::wrap_line(std::uint8_t byte, bool from_tab, const std::uint8_t* ch,
                          std::size_t ch_length) {
  std::size_t kept = line_bytes();
  std::size_t moved_from = kept;
  if (state_.work_right >= 20) {
    if (!from_tab && (ch == nullptr ? is_blank(printed(byte)) : prints_blank(ch, ch_length))) {
      new_line();  // the line ends at the blank, which is dropped
      state_.wrapped = true;
      return;
    }
    // From the line's last character back to its second one.
    const std::uint8_t* line = out_.data() + line_out_start_;
    const std::size_t second = utf8_ && kept > 0 ? std::min(utf8_length(line[0]), kept) : 1;
    const std::size_t at = cut_point(line, second, kept);
    if (at != kept) {
      moved_from = at + 1;
      kept = cut_kinds[line[at]] == cut_before ? at : at + 1;  // a blank goes with the cut
    }
  }
  // What moves on is formatted again: from the input when it still stands there just before
  // the overflowing character (the same bytes make the same characters), else from a copy.
  const std::uint8_t* line = out_.data() + line_out_start_;
  const std::size_t moved = line_bytes() - moved_from;
  const bool from_input =
      pos_ >= moved + ch_length &&
      (ch == nullptr ? in_[pos_ - 1] == (from_tab ? tab : byte)
                     : std::memcmp(in_ + pos_ - ch_length, ch, ch_length) == 0) &&
      std::memcmp(in_ + pos_ - ch_length - moved, line + moved_from, moved) == 0;
  if (!from_input) moved_.assign(line + moved_from, line + line_bytes());
  state_.line_used -= columns(line + kept, line_bytes() - kept);
  out_.truncate(line_out_start_ + kept);

  // The next line's leading blanks are dropped from what is formatted again: that begins with
  // a character that is not a blank unless nothing but the overflowing character moves.
  new_line(false);
  state_.wrapped = true;
  if (state_.range_done) return;
  if (moved == 0 && skip_budget_ != 0 && ch == nullptr && is_blank(byte)) {
    skip_blanks(skip_budget_ == unlimited ? unlimited : skip_budget_ - 1);
    return;
  }
  if (from_input) {
    pos_ -= moved + ch_length;
    return;
  }
  if (moved != 0) {
    if (state_.lead_pending) emit_lead();
    out_.emit(moved_);
    state_.line_used += columns(moved_.data(), moved_.size());
    state_.last_char = moved_.back();
    if (std::any_of(moved_.begin(), moved_.end(), [](std::uint8_t b) { return b > 0x20; })) {
      state_.page_empty = false;
    }
    state_.blank_run = 0;
    state_.after_lf = false;
  }
  if (ch == nullptr) {
    put(byte, from_tab);
  } else {
    put_char(ch, ch_length);
  }
}

// Ends the current output line: page accounting, the next line's leading blanks, the line end.
// The new line's margin and number wait for its first character, or for its line end.
void Formatter::new_line(bool skip) {
  if (state_.lead_pending) emit_lead();  // an empty line
  release_line();
  state_.line_used = 0;

  if (lines_per_page_ != 0 && ++state_.page_lines >= lines_per_page_) {
    if (mode_ != 0) {
      state_.page_lines = 0;
      page_break(true);
      state_.page_empty = true;
    } else if (state_.page_lines >= settings_.page_length) {
      // Mode 0 fills the physical page; only a form feed of the text sends the code.
      const bool text_form_feed = state_.last_char == form_feed;
      state_.page_lines = 0;
      page_break(text_form_feed);
      state_.page_empty = true;
    }
  }
  if (state_.range_ended_by_feed) {
    // The code is finished output, not the start of a line that a line end would translate.
    line_out_start_ = out_.size();
    return;
  }

  if (skip && skip_budget_ != 0) skip_blanks(skip_budget_);
  std::uint8_t* to = out_.reserve(2);
  to[0] = carriage_return;
  to[1] = line_feed;
  out_.commit(2);
  line_out_start_ = out_.size();
  state_.lead_pending = has_lead_;
}

// The margin and the line number, just before the line's first character or its line end.
void Formatter::emit_lead() {
  state_.lead_pending = false;
  const std::size_t margin = state_.work_left;
  if (margin <= margin_piece) {
    std::uint8_t* to = out_.reserve(margin + number_text_.size());
    std::memset(to, ' ', margin);
    if (numbers_) {
      std::memcpy(to + margin, number_text_.data(), number_text_.size());
      count_line_number();
      out_.commit(margin + number_text_.size());
    } else {
      out_.commit(margin);
    }
  } else {
    // A margin wider than the buffer's reserve goes in pieces, writing out what is finished.
    for (std::size_t left = margin; left > 0;) {
      line_out_start_ = out_.size();
      if (out_.size() > high_water) spill();
      const std::size_t piece = std::min(left, margin_piece);
      out_.emit_repeated(' ', piece);
      left -= piece;
    }
    if (numbers_) emit_line_number();
  }
  line_out_start_ = out_.size();
  held_blanks_ = 0;
}

void Formatter::page_break(bool with_code) {
  const bool was_skipping = state_.skipping;
  if (state_.page_number + 1 >= state_.start_page) {
    state_.skipping = false;
  }
  if (state_.range_active && state_.last_page <= state_.page_number) state_.range_done = true;
  ++state_.page_number;
  show_page_number();
  if (was_skipping && !state_.skipping) {
    // The first page to print begins: what the skipped pages made goes, with no form feed.
    out_.clear();
    line_out_start_ = 0;
    held_blanks_ = 0;
    if (settings_.header_off == 0) state_.page_lines = 5;
  } else if (!state_.skipping && with_code && !state_.preview) {
    printer::send_code(out_, settings_.code_formfeed);
    // The range's last sheet goes out with its form feed; no line end follows it.
    state_.range_ended_by_feed = state_.range_done;
  }
  state_.last_char = form_feed;
}

void Formatter::show_page_number() {
  if (job_.host != nullptr) job_.host->page_started(state_.page_number);
}

// A character that prints as a blank: a space or a tab, or a box character the user has
// printed as one. `ch` is a byte of code page 437 text or a UTF-8 character.
bool Formatter::prints_blank(const std::uint8_t* ch, std::size_t length) const {
  if (length == 1) return is_blank(printed(ch[0]));
  if (!translate_) return false;
  const std::optional<std::uint8_t> byte = cp437_byte(utf8_char(ch, length));
  // The no-break space prints as a space of its own, never as a box character.
  return byte && *byte >= 0x80 && *byte != 0xFF && is_blank(printed(*byte));
}

// The bytes of the line's character that ends at `end` when it prints as a blank, else 0.
std::size_t Formatter::blank_before(const std::uint8_t* line, std::size_t end) const {
  std::size_t start = end - 1;
  if (utf8_) {
    while (start > 0 && (line[start] & 0xC0) == 0x80) --start;
  }
  return prints_blank(line + start, end - start) ? end - start : 0;
}

// The last cut point of the line from `second` up to `end` (`end` when there is none): a byte
// from 0x7B up is one after it, but for letters, digits and marks of text read as UTF-8 or
// Latin-1, which hold their word together. Every byte of a UTF-8 character is from 0x80 up, so
// the first one found is a character's last.
std::size_t Formatter::cut_point(const std::uint8_t* line, std::size_t second,
                                 std::size_t end) const {
  for (std::size_t top = end;;) {
    const std::size_t at = last_cut_point(line, second, top);
    if (at == top) return end;
    if (!words_ || line[at] < 0x80) return at;
    std::size_t lead = at;
    while (lead > 0 && (line[lead] & 0xC0) == 0x80) --lead;
    const char32_t ch = utf8_char(line + lead, at + 1 - lead);
    if ((unicode::char_class(ch) & unicode::word_bit) == 0) return at;
    top = lead;
  }
}

// Only with no left margin: the blanks at the end of the line go, back to its start.
void Formatter::trim_trailing_blanks() {
  if (!trim_) return;
  const std::uint8_t* line = out_.data() + line_out_start_;
  const std::size_t bytes = line_bytes();
  std::size_t kept = bytes;
  std::uint32_t columns = 0;  // every blank takes one
  while (kept > 0 && bytes - kept < trim_reach) {
    const std::size_t blank = blank_before(line, kept);
    if (blank == 0) break;
    kept -= blank;
    ++columns;
  }
  out_.truncate(line_out_start_ + kept);
  held_blanks_ = std::min(held_blanks_, kept);
  state_.line_used -= columns;
}

// How many leading blanks each new line drops: the common indent the file inspection found,
// or (trimming) every blank up to the right margin.
std::uint32_t Formatter::leading_blank_budget() const {
  if (settings_.delete_left_margin == 1) {
    // With no right margin there is no limit to compare the indent with.
    if (!job_.indent_found) return 0;
    if (state_.work_right != 0 && job_.min_indent >= state_.work_right) return 0;
    return job_.min_indent;
  }
  if (settings_.trim_leading_spaces == 1) {
    return state_.work_right == 0 ? unlimited : state_.work_right;
  }
  return 0;
}

// Drops up to `budget` blanks from the input position on, up to the first other byte. When the
// block ends first, the rest of the budget waits for the next block.
void Formatter::skip_blanks(std::uint32_t budget) {
  while (budget > 0 && pos_ < length_) {
    if (!is_blank(in_[pos_])) return;
    ++pos_;
    if (budget != unlimited) --budget;
  }
  if (budget > 0) state_.pending_skip = budget;
}

// The number of the line in five positions and a blank.
void Formatter::emit_line_number() {
  std::memcpy(out_.reserve(number_text_.size()), number_text_.data(), number_text_.size());
  out_.commit(number_text_.size());
  count_line_number();
}

// The next number, kept as the text it prints as and counted up in place.
void Formatter::count_line_number() {
  ++state_.line_number;
  for (int position = 4; position >= 0; --position) {
    char& digit = number_text_[position];
    if (digit == '9') {
      digit = '0';
      continue;
    }
    digit = digit == ' ' ? '1' : static_cast<char>(digit + 1);
    return;
  }
  number_text_.fill(' ');  // past 99999 the count starts again from blank
}

void Formatter::poll_keyboard() {
  key_seen_ = check_abort(state_, job_);
  next_look_ = pos_ + look_interval;
}

void Formatter::translate_boxes(std::size_t from, std::size_t to) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
  constexpr std::uint64_t highs = 0x8080808080808080;
  std::uint8_t* bytes = out_.data();
  std::size_t at = from;
  for (; at + 8 <= to; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + at, 8);
    // Only bytes from 0x7F up change; words without one are passed over.
    if (((((word & low7) + ones) | word) & highs) == 0) continue;
    for (std::size_t index = at; index < at + 8; ++index) bytes[index] = printed(bytes[index]);
  }
  for (; at < to; ++at) bytes[at] = printed(bytes[at]);
}

// UTF-8 text from `from` to `to` in its printed form: code page 437 bytes for a raw printer,
// through the box characters when they stand in (then also as characters).
std::size_t Formatter::print_characters(std::size_t from, std::size_t to) {
  if (!raw_out_ && !translate_) return to;
  // Plain ASCII prints as it is; 0x7F too unless box characters stand in.
  const std::uint8_t changed = translate_ ? 0x7F : 0x80;
  from = first_at_least(out_.data(), from, to, changed);
  if (from == to) return to;
  const auto printed_form = [&](const std::uint8_t* at, std::size_t length,
                                std::array<std::uint8_t, 2>& raw) {
    const std::size_t count = raw_form(utf8_char(at, length), raw);
    if (translate_) {
      for (std::size_t index = 0; index < count; ++index) {
        if (raw[index] >= 0x7F) raw[index] = printed(raw[index]);
      }
    }
    return count;
  };
  std::uint8_t* bytes = out_.data();
  std::size_t made = from;
  if (raw_out_) {
    // A character's bytes are never fewer than its printed ones: made in place.
    for (std::size_t at = from; at < to;) {
      if (bytes[at] < changed) {
        bytes[made++] = bytes[at++];
        continue;
      }
      const std::size_t length = utf8_length(bytes[at]);
      std::array<std::uint8_t, 2> raw{};
      const std::size_t count = printed_form(bytes + at, length, raw);
      at += length;
      for (std::size_t index = 0; index < count; ++index) bytes[made++] = raw[index];
    }
    std::memmove(bytes + made, bytes + to, out_.size() - to);
    out_.truncate(made + out_.size() - to);
    return made;
  }
  // As characters, a box character may take more bytes than the one it stands for.
  printed_line_.clear();
  std::array<std::uint8_t, 4> utf8{};
  for (std::size_t at = from; at < to;) {
    if (bytes[at] < changed) {
      printed_line_.push_back(bytes[at++]);
      continue;
    }
    const std::size_t length = utf8_length(bytes[at]);
    std::array<std::uint8_t, 2> raw{};
    const std::size_t count = printed_form(bytes + at, length, raw);
    at += length;
    for (std::size_t index = 0; index < count; ++index) {
      const std::size_t size =
          encode_utf8(raw[index] < 0x80 ? raw[index] : cp437_char(raw[index]), utf8.data());
      printed_line_.insert(printed_line_.end(), utf8.begin(),
                           utf8.begin() + static_cast<std::ptrdiff_t>(size));
    }
  }
  const std::size_t old_length = to - from;
  const std::size_t new_length = printed_line_.size();
  const std::size_t tail = out_.size() - to;
  if (new_length > old_length) {
    out_.reserve(new_length - old_length);
    out_.commit(new_length - old_length);
  }
  std::uint8_t* data = out_.data();
  std::memmove(data + from + new_length, data + to, tail);
  if (new_length != 0) std::memcpy(data + from, printed_line_.data(), new_length);
  if (new_length < old_length) out_.truncate(from + new_length + tail);
  return from + new_length;
}

// The current line is finished with: all of it goes out as it stands.
void Formatter::release_line() {
  line_out_start_ = translate(line_out_start_, out_.size());
  held_blanks_ = 0;
}

// Before a write: lets go of what the current line need not hold back. With a right margin a
// wrap may still cut anywhere in it; without one only the trailing blanks a line end may still
// trim stay (those held already are not looked at again).
void Formatter::hold_line() {
  if (wrap_on_) return;
  const std::uint8_t* line = out_.data() + line_out_start_;
  const std::size_t bytes = line_bytes();
  std::size_t blanks = 0;
  if (trim_) {
    const std::size_t known = std::min(held_blanks_, bytes);
    while (blanks < bytes - known) {
      const std::size_t blank = blank_before(line, bytes - blanks);
      if (blank == 0) break;
      blanks += blank;
    }
    if (blanks == bytes - known) blanks = bytes;
    blanks = std::min(blanks, trim_reach);
  }
  line_out_start_ = translate(line_out_start_, out_.size() - blanks);
  held_blanks_ = blanks;
}

// Writes the finished part of the buffer, keeping the current line's held bytes.
void Formatter::spill() {
  hold_line();
  write_finished();
}

void Formatter::write_finished() {
  write_out(out_.data(), line_out_start_);
  out_.drop_front(line_out_start_);
  line_out_start_ = 0;
}

void Formatter::finish_block() {
  if (job_.host != nullptr) job_.host->progress(input_length_, state_.skipping);
  spill();
  state_.held_bytes = static_cast<std::uint32_t>(out_.size());
}

bool Formatter::write_out(const std::uint8_t* bytes, std::size_t count) {
  if (count == 0 || discarding()) return true;
  return settings_.single_sheet == 1 ? write_sheets(bytes, count) : write_bulk(bytes, count);
}

// One write; on failure the user may have it written again until it goes through, or give up.
bool Formatter::write_bulk(const std::uint8_t* bytes, std::size_t count) {
  std::size_t done = job_.output->write({bytes, count});
  if (done >= count) return true;
  while (done < count) {
    job_.write_failed = true;
    job_.output_error = 7;
    key_seen_ = true;
    if (!write_failed_prompt(state_, job_)) {
      stopped_ = true;
      return false;
    }
    done += job_.output->write({bytes + done, count - done});
  }
  // Written after all: the job goes on.
  job_.write_failed = false;
  job_.output_error = 0;
  return true;
}

// Byte by byte, with a new sheet asked for after each form feed and at each 0xFF (which is not
// written) unless the page range needs no more sheets.
bool Formatter::write_sheets(const std::uint8_t* bytes, std::size_t count) {
  job_.first_sheet = false;
  for (std::size_t index = 0; index < count; ++index) {
    const std::uint8_t byte = bytes[index];
    if (byte != skip_byte && job_.output->write({&byte, 1}) != 1) {
      job_.write_failed = true;
      job_.output_error = 7;
    }
    if ((byte == form_feed || byte == skip_byte) && !sheet_pause()) {
      state_.abort_state = abort_code::at_sheet_pause;
      state_.last_char = form_feed;
      stopped_ = true;
      return false;
    }
  }
  return true;
}

bool Formatter::sheet_pause() {
  if (state_.range_active && (state_.last_page < state_.start_page ||
                              job_.sheet_count > state_.last_page - state_.start_page)) {
    return true;
  }
  key_seen_ = true;
  return ask_for_sheet(job_);
}

}  // namespace

void format_block(FormatContext& context, std::span<const std::uint8_t> block) {
  const bool transcode = transcoding(context.job);
  FormatState& state = context.state;
  if (state.file_start) state.partial_length = 0;
  std::vector<std::uint8_t> made;
  while (!block.empty()) {
    std::size_t length = std::min(block.size(), block_size);
    std::size_t clean = 0;
    if (transcode && context.job.encoding == TextEncoding::utf8 && state.partial_length == 0) {
      clean = utf8_clean_prefix(block.first(length));
    }
    if (!transcode || clean != 0) {
      // UTF-8 that needs no making over is formatted as it stands, as code page 437 text is.
      length = transcode ? clean : length;
      Formatter(context, block.first(length), length).run();
    } else {
      // Made UTF-8 takes up to three bytes for one of the file's: a piece stays within a block.
      // A character the last piece cut off is completed on its own, so that the text after it
      // can be taken as it stands again.
      length = std::min(block.size(), state.partial_length != 0 ? 4 : block_size / 4);
      made.clear();
      Transcoder({state.partial, state.partial_length}, context.job.encoding)
          .run(block.first(length), made);
      Formatter(context, made, length).run();
    }
    block = block.subspan(length);
    if (state.abort_state != abort_code::go_on || state.range_done || context.job.write_failed) {
      break;
    }
  }
}

void finish_file(FormatContext& context) {
  if (context.state.partial_length != 0 && transcoding(context.job)) {
    std::vector<std::uint8_t> made;
    Transcoder({context.state.partial, context.state.partial_length}, context.job.encoding)
        .finish(made);
    if (context.state.abort_state == abort_code::go_on && !context.state.range_done &&
        !context.job.write_failed) {
      Formatter(context, made, 0).run();
    }
  }
  context.state.partial_length = 0;
  Formatter(context, {}, 0).finish_file();
}

void flush_output(OutputBuffer& out, JobState& job, const FormatState& state) {
  if (!state.preview && !out.empty()) {
    const bool written = job.output != nullptr && job.output->write(out.view()) == out.size();
    job.output_error = written ? 0 : 1;
  }
  out.clear();
}

std::size_t format_output_bound(const SettingsRecord& settings, std::size_t length) {
  const bool compress = settings.compress_on != 0;
  const std::size_t left = compress ? settings.compress_left_margin : settings.left_margin;
  const std::size_t per_line = 2 + left + (settings.line_numbers == 1 ? 6 : 0) +
                               printer::code_bytes(settings.code_formfeed).size();
  // Each input byte places at most nine characters (a tab), or stands for a line or form feed;
  // every line but the first and the last holds one of those.
  const std::size_t characters = 9 * length;
  const std::size_t lines = characters + 2;
  return characters + lines * per_line;
}

bool check_abort(FormatState& state, const JobState& job) {
  state.abort_state = abort_code::go_on;
  if (job.host == nullptr) return false;
  const std::optional<std::uint8_t> answer = job.host->check_abort(state.preview);
  if (!answer) return false;
  state.abort_state = *answer;
  return true;
}

bool write_failed_prompt(FormatState& state, const JobState& job) {
  const bool again = job.host != nullptr && job.host->write_failed();
  state.abort_state = again ? abort_code::go_on : abort_code::this_file;
  return again;
}

bool ask_for_sheet(JobState& job) {
  // The sheet before must be out before the next one goes in.
  if (job.output != nullptr && !job.output->flush()) {
    job.write_failed = true;
    job.output_error = 7;
  }
  if (!job.first_sheet) ++job.sheet_count;
  return job.host == nullptr || job.host->single_sheet_pause(job.sheet_count);
}

}  // namespace lorvane::print
