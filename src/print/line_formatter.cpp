#include "print/line_formatter.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "print/code_string.h"
#include "print/dates.h"
#include "print/line_formatter_parts.h"
#include "text/text_encoding.h"
#include "text/utf8_text.h"

namespace lorvane::print {

namespace formatting {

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

// Tab stops every 8 columns from the left margin; by the classic rule a tab from column 7
// (mod 8) gives 9 spaces.
// A tab that does not fit the line wraps it as one character and is expanded anew on the next;
// on an empty line it gives no more blanks than the line holds.
void Formatter::expand_tab() {
  const std::uint32_t column = state_.line_used % 8;
  std::uint32_t spaces = column == 7 && job_.tab_rule == TabRule::classic ? 9 : 8 - column;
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

}  // namespace formatting

using formatting::Formatter;
using formatting::transcoding;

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
