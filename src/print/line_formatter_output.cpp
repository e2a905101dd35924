// A line's blanks, cut points and printed form, and the writing of what is finished.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#include "print/box_chars.h"
#include "print/line_formatter_parts.h"
#include "text/text_encoding.h"
#include "text/unicode_table.h"
#include "text/utf8_text.h"

namespace lorvane::print::formatting {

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

}  // namespace lorvane::print::formatting
