#include "print/page_printer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace lorvane::print {

namespace {

constexpr std::uint8_t esc = 0x1B;
// No sequence of any language is longer; a longer one is broken and dropped.
constexpr std::size_t sequence_max = 64;
// A run is handed on at this length, so a line without an end never grows without bound.
constexpr std::size_t run_max = 512;
constexpr double condensed_pica = 120.0 / 7;  // 17.14 characters to the inch
constexpr double condensed_elite = 20;

// Characters that only steer others (joiners, variation selectors, marks of direction, the byte
// order mark): nothing is drawn for them.
bool is_format(char32_t ch) {
  return (ch >= 0x200B && ch <= 0x200F) || (ch >= 0x202A && ch <= 0x202E) ||
         (ch >= 0x2060 && ch <= 0x2064) || (ch >= 0xFE00 && ch <= 0xFE0F) || ch == 0xFEFF ||
         (ch >= 0xE0100 && ch <= 0xE01EF);
}

}  // namespace

PagePrinter::PagePrinter(PageSink& sink, PagePrinterSetup setup)
    : sink_(sink), setup_(std::move(setup)), page_length_(sheet_length()) {
  if (setup_.form_feed.size() == 1 && setup_.form_feed[0] == 0x0C) setup_.form_feed.clear();
}

void PagePrinter::feed(std::span<const std::uint8_t> bytes) {
  for (const std::uint8_t byte : bytes) interpret(byte);
}

void PagePrinter::interpret(std::uint8_t byte) {
  // The job's own form feed code, when it is not plain FF, is looked for in the text.
  if (mode_ == Mode::text && !setup_.form_feed.empty()) {
    form_feed_held_.push_back(byte);
    if (std::equal(form_feed_held_.begin(), form_feed_held_.end(), setup_.form_feed.begin())) {
      if (form_feed_held_.size() == setup_.form_feed.size()) {
        form_feed_held_.clear();
        form_feed();
      }
      return;
    }
    std::vector<std::uint8_t> held;
    held.swap(form_feed_held_);
    text_byte(held.front());
    for (std::size_t i = 1; i < held.size(); ++i) interpret(held[i]);
    return;
  }
  switch (mode_) {
    case Mode::text:
      text_byte(byte);
      break;
    case Mode::sequence:
      sequence_byte(byte);
      break;
    case Mode::skip_count:
      if (--skip_left_ == 0) mode_ = Mode::text;
      break;
    case Mode::skip_until_nul:
      if (byte == 0) mode_ = Mode::text;
      break;
    case Mode::control_string:
      control_string_byte(byte);
      break;
  }
}

// A control string ends at BEL or ST; a line end, CAN or SUB ends one that never was, so that
// it never holds the text after it.
void PagePrinter::control_string_byte(std::uint8_t byte) {
  if (string_escape_) {
    string_escape_ = false;
    mode_ = Mode::text;
    if (byte != '\\') {
      interpret(esc);
      interpret(byte);
    }
    return;
  }
  if (byte == esc) {
    string_escape_ = true;
  } else if (byte == 0x07 || byte == 0x18 || byte == 0x1A) {
    mode_ = Mode::text;
  } else if (byte == 0x0A || byte == 0x0C || byte == 0x0D) {
    mode_ = Mode::text;
    interpret(byte);
  }
}

void PagePrinter::text_byte(std::uint8_t byte) {
  if (byte < 0x20 || byte == 0x7F) {
    if (!text_held_.empty()) {
      text_held_.clear();
      print_char(replacement_char, 1);
    }
    control(byte);
    return;
  }
  if (setup_.encoding != TextEncoding::utf8) {
    print_char(cp437_char(byte), 1);
    return;
  }
  text_held_.push_back(byte);
  while (!text_held_.empty()) {
    const Decoded decoded = decode_char(text_held_, TextEncoding::utf8);
    if (decoded.length == 0) return;
    print_char(decoded.ch, display_width(decoded.ch));
    text_held_.erase(text_held_.begin(), text_held_.begin() + decoded.length);
  }
}

void PagePrinter::control(std::uint8_t byte) {
  switch (byte) {
    case 0x08:
      backspace();
      return;
    case 0x09:
      tab();
      return;
    case 0x0A:
    case 0x0B:  // a vertical tab with no stops set feeds one line
      line_feed();
      return;
    case 0x0C:
      form_feed();
      return;
    case 0x0D:
      carriage_return();
      return;
    case esc:
      sequence_.assign(1, byte);
      mode_ = Mode::sequence;
      return;
    default:
      break;
  }
  switch (setup_.controls) {
    case ControlSet::escp:
      if (byte == 0x0E) line_double_width_ = true;
      if (byte == 0x14) line_double_width_ = false;
      if (byte == 0x0F) condensed_ = true;
      if (byte == 0x12) condensed_ = false;
      if (byte == 0x1C || byte == 0x1A) {  // NEC and Panasonic commands of two bytes
        sequence_.assign(1, byte);
        mode_ = Mode::sequence;
      }
      break;
    case ControlSet::okidata:
      if (byte == 0x1E || byte == 0x1C || byte == 0x1D || byte == 0x1F) {
        pitch_ = byte == 0x1C ? 12 : 10;
        condensed_ = byte == 0x1D;
        set_double_width_ = byte == 0x1F;
      }
      break;
    case ControlSet::tandy:
      if (byte == 0x0E) set_double_width_ = true;
      if (byte == 0x0F) set_double_width_ = false;
      break;
    case ControlSet::toshiba:
    case ControlSet::pcl:
      break;
  }
}

void PagePrinter::sequence_byte(std::uint8_t byte) {
  sequence_.push_back(byte);
  replay_from_ = sequence_.size();
  if (sequence_complete()) {
    std::vector<std::uint8_t> again(sequence_.begin() + static_cast<std::ptrdiff_t>(replay_from_),
                                    sequence_.end());
    sequence_.clear();
    if (mode_ == Mode::sequence) mode_ = Mode::text;
    for (const std::uint8_t each : again) interpret(each);
  } else if (sequence_.size() >= sequence_max) {
    sequence_.clear();
    mode_ = Mode::text;
  }
}

void PagePrinter::reset() {
  pitch_ = 10;
  condensed_ = false;
  pcl_pitch_ = 0;
  emphasised_ = false;
  double_strike_ = false;
  line_double_width_ = false;
  set_double_width_ = false;
  style_ = {};
  printer_underline_ = false;
  sgr_bold_ = false;
  sgr_underline_ = false;
  page_length_ = sheet_length();
}

int PagePrinter::sheet_length() const {
  return std::max(1, setup_.page_length > 0 ? setup_.page_length : setup_.paper_lines);
}

double PagePrinter::cpi() const {
  if (pcl_pitch_ > 0) return pcl_pitch_;
  if (!condensed_) return pitch_;
  if (pitch_ == 10) return condensed_pica;
  if (pitch_ == 12) return condensed_elite;
  return pitch_;
}

void PagePrinter::open_page() {
  // Opened for a character: the sheet has ink, even one a wrap has just begun.
  page_marked_ = true;
  if (page_open_) return;
  for (; blank_sheets_ > 0; --blank_sheets_) {
    sink_.begin_page(page_length_, setup_.carriage_width);
    sink_.end_page();
    ++pages_;
  }
  sink_.begin_page(page_length_, setup_.carriage_width);
  page_open_ = true;
}

void PagePrinter::flush_run() {
  if (!run_open_) return;
  sink_.text(run_);
  run_open_ = false;
}

void PagePrinter::print_char(char32_t ch, int width) {
  if (is_format(ch)) return;
  style_.bold = emphasised_ || double_strike_ || sgr_bold_;
  style_.underline = printer_underline_ || sgr_underline_;
  style_.double_width = set_double_width_ || line_double_width_;
  open_page();
  if (width == 0 && last_cell_width_ == 0) width = 1;  // a mark with nothing to go over
  if (width == 0) {  // a combining mark goes over the character before it
    flush_run();
    sink_.text({last_cell_x_, line_, cpi(), last_cell_width_, style_, std::u32string(1, ch)});
    return;
  }
  const double width_points = cell() * width;
  if (x_ > 0 && x_ + width_points > setup_.carriage_width + 1e-6) {
    const bool double_width = line_double_width_;
    carriage_return();
    line_feed();
    line_double_width_ = double_width;
    open_page();
  }
  if (!run_open_ || run_.line != line_ || run_.style != style_ || run_.cell_width != width_points ||
      run_.x + run_.cell_width * run_.text.size() != x_ || run_.text.size() >= run_max) {
    flush_run();
    run_.x = x_;
    run_.line = line_;
    run_.cpi = cpi();
    run_.cell_width = width_points;
    run_.style = style_;
    run_.text.clear();
    run_open_ = true;
  }
  run_.text.push_back(ch);
  last_cell_x_ = x_;
  last_cell_width_ = width_points;
  x_ = run_.x + run_.cell_width * run_.text.size();
}

void PagePrinter::carriage_return() {
  x_ = 0;
}

void PagePrinter::backspace() {
  x_ = std::max(0.0, x_ - cell());
}

void PagePrinter::tab() {
  const double unit = points_per_inch / cpi();
  const double column = std::floor(x_ / unit + 1e-9);
  x_ = (std::floor(column / 8) + 1) * 8 * unit;
}

void PagePrinter::line_feed() {
  flush_run();
  line_double_width_ = false;
  last_cell_width_ = 0;
  page_marked_ = true;
  if (++line_ < page_length_) return;
  // Continuous paper runs on onto the next sheet.
  form_feed();
  at_new_sheet_ = true;
}

void PagePrinter::form_feed() {
  flush_run();
  x_ = 0;
  last_cell_width_ = 0;
  line_double_width_ = false;
  // At the top of a sheet the paper reached by line feeds, a form feed has nothing to eject.
  if (at_new_sheet_ && !page_marked_) {
    at_new_sheet_ = false;
    return;
  }
  at_new_sheet_ = false;
  if (page_open_) {
    sink_.end_page();
    page_open_ = false;
    ++pages_;
  } else {
    ++blank_sheets_;
  }
  page_marked_ = false;
  line_ = 0;
}

void PagePrinter::finish() {
  std::vector<std::uint8_t> held;
  held.swap(form_feed_held_);
  setup_.form_feed.clear();
  for (const std::uint8_t byte : held) interpret(byte);
  if (!text_held_.empty()) {
    text_held_.clear();
    print_char(replacement_char, 1);
  }
  if (page_open_) form_feed();
  flush_run();
  blank_sheets_ = 0;
}

}  // namespace lorvane::print
