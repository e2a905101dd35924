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
constexpr double laser_compressed = 16.67;

bool bit(std::uint8_t value, std::uint8_t mask) {
  return (value & mask) != 0;
}

std::size_t word(std::uint8_t low, std::uint8_t high) {
  return low + 256u * high;
}

// The most a byte-counted command can carry: the dots of a 13.6-inch line at the finest
// density, the longest extended command, a laser printer's largest number.
constexpr std::size_t most_columns = 4896;
constexpr std::size_t most_extended = 1024;
constexpr double most_pcl_count = 32767;

// Characters that only steer others (joiners, variation selectors, marks of direction, the byte
// order mark): nothing is drawn for them.
bool is_format(char32_t ch) {
  return (ch >= 0x200B && ch <= 0x200F) || (ch >= 0x202A && ch <= 0x202E) ||
         (ch >= 0x2060 && ch <= 0x2064) || (ch >= 0xFE00 && ch <= 0xFE0F) || ch == 0xFEFF ||
         (ch >= 0xE0100 && ch <= 0xE01EF);
}

bool is_digit(std::uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

// ECMA-48: parameter bytes, intermediate bytes, and the final byte that ends a sequence.
bool csi_parameter(std::uint8_t byte) {
  return byte >= 0x30 && byte <= 0x3F;
}
bool csi_intermediate(std::uint8_t byte) {
  return byte >= 0x20 && byte <= 0x2F;
}
bool csi_final(std::uint8_t byte) {
  return byte >= 0x40 && byte <= 0x7E;
}

// ESC, a parameterised character, a group character, digits and a letter: a laser printer's
// command, and no other language's.
bool pcl_parameterised(std::span<const std::uint8_t> code, std::size_t at) {
  if (at + 1 >= code.size() || code[at + 1] < 0x21 || code[at + 1] > 0x2F) return false;
  std::size_t i = at + 2;
  if (i < code.size() && code[i] >= 0x60 && code[i] <= 0x7E) ++i;
  const std::size_t digits = i;
  while (i < code.size() &&
         (is_digit(code[i]) || code[i] == '+' || code[i] == '-' || code[i] == '.')) {
    ++i;
  }
  return i > digits && i < code.size() && csi_final(code[i]);
}

}  // namespace

ControlSet control_set_for(std::uint8_t printer_key) {
  switch (printer_key) {
    case 'B':
      return ControlSet::okidata;
    case 'F':
      return ControlSet::tandy;
    case 'H':
      return ControlSet::toshiba;
    case 'J':
      return ControlSet::pcl;
    default:
      return ControlSet::escp;
  }
}

ControlSet control_set_of_codes(std::span<const std::span<const std::uint8_t>> codes,
                                ControlSet hint) {
  std::array<int, 5> votes{};
  const auto vote = [&](ControlSet set) { ++votes[static_cast<std::size_t>(set)]; };
  for (const std::span<const std::uint8_t> code : codes) {
    for (std::size_t i = 0; i < code.size(); ++i) {
      const std::uint8_t byte = code[i];
      if (byte == 0x1D || byte == 0x1E || byte == 0x1F) vote(ControlSet::okidata);
      if (byte == 0x0F || byte == 0x12 || byte == 0x1C) vote(ControlSet::escp);
      if (byte != esc || i + 1 >= code.size()) continue;
      const std::uint8_t command = code[++i];
      const bool last = i + 1 >= code.size();
      if (pcl_parameterised(code, i - 1)) {
        vote(ControlSet::pcl);
        continue;
      }
      switch (command) {
        case 0x13:
        case 0x17:
          vote(ControlSet::tandy);
          break;
        case ']':
          vote(ControlSet::toshiba);
          break;
        case '[':
          if (last || code[i + 1] == esc) vote(ControlSet::toshiba);
          break;
        case '*':
          if (!last && is_digit(code[i + 1])) vote(ControlSet::toshiba);
          break;
        case '@':
        case 'x':
        case 'P':
        case 'M':
        case 'g':
        case 't':
        case '7':
        case 'I':
        case 'm':
        case 0x0F:
          vote(ControlSet::escp);
          break;
        default:
          break;
      }
    }
  }
  const int most = *std::max_element(votes.begin(), votes.end());
  if (most == 0 || votes[static_cast<std::size_t>(hint)] == most) return hint;
  return static_cast<ControlSet>(std::find(votes.begin(), votes.end(), most) - votes.begin());
}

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

bool PagePrinter::untrusted() {
  replay_from_ = 2;
  mode_ = Mode::text;
  return true;
}

bool PagePrinter::sequence_complete() {
  if (sequence_.size() < 2) return false;
  if (sequence_[0] == esc && (sequence_[1] == '[' || sequence_[1] == ']')) return ecma_sequence();
  switch (setup_.controls) {
    case ControlSet::escp:
      return escp_sequence();
    case ControlSet::okidata:
      return okidata_sequence();
    case ControlSet::tandy:
      return tandy_sequence();
    case ControlSet::toshiba:
      return toshiba_sequence();
    case ControlSet::pcl:
      return pcl_sequence();
  }
  return true;
}

bool PagePrinter::escp_sequence() {
  const std::vector<std::uint8_t>& s = sequence_;
  if (s[0] == 0x1C) {
    if (s[1] == '@') reset();
    return true;
  }
  if (s[0] == 0x1A) return true;
  const auto skip = [&](std::size_t count) {
    skip_left_ = count;
    if (count != 0) mode_ = Mode::skip_count;
    return true;
  };
  switch (s[1]) {
    case '@':
      reset();
      return true;
    case 'E':
    case 'F':
      emphasised_ = s[1] == 'E';
      return true;
    case 'G':
    case 'H':
      double_strike_ = s[1] == 'G';
      return true;
    case '4':
    case '5':
      style_.italic = s[1] == '4';
      return true;
    case 'P':
      pitch_ = 10;
      return true;
    case 'M':
      pitch_ = 12;
      return true;
    case 'g':
      pitch_ = 15;
      return true;
    case 0x0F:
      condensed_ = true;
      return true;
    case 0x12:
      condensed_ = false;
      return true;
    case 0x0E:
      line_double_width_ = true;
      return true;
    case 0x14:
      line_double_width_ = false;
      return true;
    // One argument.
    case '-':
    case 'W':
    case '!':
    case 'x':
    case 'k':
    case 't':
    case 'I':
    case 'S':
    case 'p':
    case 'w':
    case 'U':
    case 'R':
    case 'r':
    case 'q':
    case 'a':
    case 'm':
    case '3':
    case 'A':
    case 'J':
    case 'j':
    case 'N':
    case 'Q':
    case 'l':
    case 's':
    case 'i':
    case '/':
    case '%':
    case '+':
    case 'h':
      if (s.size() < 3) return false;
      if (s[1] == '-') printer_underline_ = bit(s[2], 1);
      if (s[1] == 'W') set_double_width_ = bit(s[2], 1);
      if (s[1] == '!') {
        pitch_ = bit(s[2], 0x01) ? 12 : 10;
        condensed_ = bit(s[2], 0x04);
        emphasised_ = bit(s[2], 0x08);
        double_strike_ = bit(s[2], 0x10);
        set_double_width_ = bit(s[2], 0x20);
        style_.italic = bit(s[2], 0x40);
        printer_underline_ = bit(s[2], 0x80);
      }
      return true;
    case 'C':  // page length in lines, or 0 and then in inches
      if (s.size() < 3 || (s[2] == 0 && s.size() < 4)) return false;
      if (s[2] != 0) {
        page_length_ = s[2];
      } else if (s[3] != 0) {
        page_length_ = s[3] * 6;
      }
      return true;
    // Two arguments.
    case '$':
    case '\\':
    case 'X':
    case 'e':
    case 'f':
    case '?':
    case 'c':
      return s.size() >= 4;
    // Dot graphics: a count of columns, then the columns.
    case 'K':
    case 'L':
    case 'Y':
    case 'Z':
      if (s.size() < 4) return false;
      if (word(s[2], s[3]) > most_columns) return untrusted();
      return skip(word(s[2], s[3]));
    case '*': {
      if (s.size() < 5) return false;
      const std::uint8_t density = s[2];
      if (density > 73 || word(s[3], s[4]) > most_columns) return untrusted();
      const std::size_t per_column = density >= 71 ? 6 : density >= 32 ? 3 : 1;
      return skip(word(s[3], s[4]) * per_column);
    }
    case '^':
      if (s.size() < 5) return false;
      if (word(s[3], s[4]) > most_columns) return untrusted();
      return skip(word(s[3], s[4]) * 2);
    // Extended commands with a byte count: ESC ( c nL nH.
    case '(': {
      if (s.size() < 3) return false;
      const bool letter = (s[2] >= 'A' && s[2] <= 'Z') || (s[2] >= 'a' && s[2] <= 'z') ||
                          s[2] == '^' || s[2] == '-';
      if (!letter) return untrusted();
      if (s.size() < 5) return false;
      if (word(s[3], s[4]) > most_extended) return untrusted();
      return skip(word(s[3], s[4]));
    }
    case ':':
    case '&':
      return s.size() >= 5;
    // Tab stops, ended by NUL.
    case 'D':
    case 'B':
      mode_ = Mode::skip_until_nul;
      return true;
    case 'b':
      if (s.size() < 3) return false;
      mode_ = Mode::skip_until_nul;
      return true;
    default:
      return true;
  }
}

// CSI and OSC are one unit whatever the printer: a coloured log prints its text. Toshiba's own
// ESC ] and ESC [ are told from them by what follows.
bool PagePrinter::ecma_sequence() {
  const std::vector<std::uint8_t>& s = sequence_;
  const bool toshiba = setup_.controls == ControlSet::toshiba;
  if (s[1] == ']') {
    if (toshiba) {
      if (s.size() < 3) return false;
      if (!is_digit(s[2])) {
        toshiba_sequence();
        replay_from_ = 2;
        return true;
      }
    }
    mode_ = Mode::control_string;
    string_escape_ = false;
    return true;
  }
  if (s.size() < 3) return false;
  if (toshiba && s.size() == 3 && !csi_parameter(s[2])) {
    toshiba_sequence();
    replay_from_ = 2;
    return true;
  }
  const std::uint8_t last = s.back();
  if (csi_final(last)) {
    if (last == 'm') select_graphic_rendition();
    return true;
  }
  if (csi_parameter(last) || csi_intermediate(last)) return false;
  return untrusted();  // not a control sequence: its bytes print
}

void PagePrinter::select_graphic_rendition() {
  std::vector<int> values(1, 0);
  for (std::size_t i = 2; i + 1 < sequence_.size(); ++i) {
    const std::uint8_t b = sequence_[i];
    if (is_digit(b)) {
      values.back() = std::min(values.back() * 10 + (b - '0'), 1000);
    } else {
      values.push_back(0);
    }
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    switch (values[i]) {
      case 0:
        sgr_bold_ = false;
        sgr_underline_ = false;
        break;
      case 1:
        sgr_bold_ = true;
        break;
      case 22:
        sgr_bold_ = false;
        break;
      case 4:
        sgr_underline_ = true;
        break;
      case 24:
        sgr_underline_ = false;
        break;
      case 38:
      case 48:
      case 58:  // a colour by number or by red, green and blue
        if (i + 1 < values.size()) i += values[i + 1] == 5 ? 2 : values[i + 1] == 2 ? 4 : 1;
        break;
      default:
        break;
    }
  }
}

bool PagePrinter::okidata_sequence() {
  switch (sequence_[1]) {
    case 'C':
    case 'D':
      printer_underline_ = sequence_[1] == 'C';
      break;
    case 'T':
    case 'H':
      emphasised_ = true;
      break;
    case 'I':
      emphasised_ = false;
      break;
    default:
      break;
  }
  return true;
}

bool PagePrinter::tandy_sequence() {
  switch (sequence_[1]) {
    case 0x13:
      pitch_ = 10;
      condensed_ = false;
      break;
    case 0x14:
      pitch_ = 10;
      condensed_ = true;
      break;
    case 0x17:
      pitch_ = 12;
      condensed_ = false;
      break;
    case 0x10:  // a dot position, two bytes
      return sequence_.size() >= 4;
    default:
      break;
  }
  return true;
}

bool PagePrinter::toshiba_sequence() {
  switch (sequence_[1]) {
    case ']':
      pitch_ = 10;
      condensed_ = false;
      break;
    case '[':
      condensed_ = true;
      break;
    case '*':  // print quality
      return sequence_.size() >= 3;
    default:
      break;
  }
  return true;
}

// ESC, a parameterised character, a group character, then one or more values each ended by a
// letter: lower case when another value of the same group follows, upper case at the end.
bool PagePrinter::pcl_sequence() {
  const std::vector<std::uint8_t>& s = sequence_;
  if (s[1] < 0x21 || s[1] > 0x2F) {
    if (s[1] == 'E') reset();
    return true;
  }
  struct Command {
    char group;
    double value;
    char letter;
  };
  std::vector<Command> commands;
  std::size_t at = 2;
  char group = 0;
  if (at < s.size() && s[at] >= 0x60 && s[at] <= 0x7E) group = static_cast<char>(s[at++]);
  std::size_t value_start = at;
  for (; at < s.size(); ++at) {
    const std::uint8_t b = s[at];
    if ((b >= '0' && b <= '9') || b == '+' || b == '-' || b == '.') continue;
    const bool more = b >= 0x60 && b <= 0x7E;
    if (!more && (b < 0x40 || b > 0x5E)) return true;  // broken: dropped
    const std::string digits(s.begin() + static_cast<std::ptrdiff_t>(value_start),
                             s.begin() + static_cast<std::ptrdiff_t>(at));
    const double value = digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
    const char letter = static_cast<char>(more ? b - 0x20 : b);
    commands.push_back({group, value, letter});
    // Binary data follows a W.
    if (letter == 'W' || !more) {
      for (const Command& command : commands) {
        pcl_command(static_cast<char>(s[1]), command.group, command.value, command.letter);
      }
      if (letter == 'W' && value > most_pcl_count) return untrusted();
      if (letter == 'W' && value >= 1) {
        skip_left_ = static_cast<std::size_t>(value);
        mode_ = Mode::skip_count;
      }
      return true;
    }
    value_start = at + 1;
  }
  return false;
}

void PagePrinter::pcl_command(char parameter, char group, double value, char command) {
  if (parameter == '(' && group == 's') {
    if (command == 'H' && value > 0) pcl_pitch_ = value;
    if (command == 'B') emphasised_ = value > 0;
    if (command == 'S') style_.italic = std::lround(value) % 2 == 1;
  } else if (parameter == '&' && group == 'k' && command == 'S') {
    const long mode = std::lround(value);
    pcl_pitch_ = mode == 2 ? laser_compressed : mode == 4 ? 12 : 10;
  } else if (parameter == '&' && group == 'd') {
    printer_underline_ = command == 'D';
  } else if (parameter == '&' && group == 'l' && command == 'P' && value >= 1) {
    page_length_ = static_cast<int>(std::min(value, 1000.0));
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
  page_marked_ = true;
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
