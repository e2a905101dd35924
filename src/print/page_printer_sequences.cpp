// The page printer's control languages: which one the installed codes are written in, and how
// each reads its escape sequences.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>

#include "print/page_printer.h"

namespace lorvane::print {

namespace {

constexpr std::uint8_t esc = 0x1B;
// The pitch that mode 2 of the laser printer's &k S command sets, in place of the 10 or 12 of the
// other modes.
constexpr double laser_compressed = 16.67;

bool bit(std::uint8_t value, std::uint8_t mask) {
  return (value & mask) != 0;
}

// A little-endian two-byte count: low 0x10, high 0x02 gives 16 + 512 = 528.
std::size_t word(std::uint8_t low, std::uint8_t high) {
  return low + 256u * high;
}

// The most a byte-counted command can carry: the dots of a 13.6-inch line at the finest
// density, the longest extended command, a laser printer's largest number.
constexpr std::size_t most_columns = 4896;
constexpr std::size_t most_extended = 1024;
// A count beyond these limits makes the sequence untrusted, so that a stray byte cannot swallow
// the text that follows.
constexpr double most_pcl_count = 32767;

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
  // `at` is the ESC. What follows must be a parameter character in 0x21 to 0x2F, an optional group
  // character in 0x60 to 0x7E, at least one digit, sign or dot, and a byte in 0x40 to 0x7E. ESC (
  // s 1 2 H passes, while ESC ( B fails for want of digits.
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

// Keys other than these four fall back to the ESC/P family.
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

// Votes are indexed by the enum's values, escp 0 through pcl 4, so the array needs exactly five
// slots.
ControlSet control_set_of_codes(std::span<const std::span<const std::uint8_t>> codes,
                                ControlSet hint) {
  std::array<int, 5> votes{};
  const auto vote = [&](ControlSet set) { ++votes[static_cast<std::size_t>(set)]; };
  for (const std::span<const std::uint8_t> code : codes) {
    for (std::size_t i = 0; i < code.size(); ++i) {
      const std::uint8_t byte = code[i];
      if (byte == 0x1D || byte == 0x1E || byte == 0x1F) vote(ControlSet::okidata);
      if (byte == 0x0F || byte == 0x12 || byte == 0x1C) vote(ControlSet::escp);
      // An ESC that ends a string has no command to tell anything by; otherwise the command byte
      // is consumed here and is not scanned again as a plain byte.
      if (byte != esc || i + 1 >= code.size()) continue;
      const std::uint8_t command = code[++i];
      const bool last = i + 1 >= code.size();
      // A laser printer's command counts only for pcl and is never also read by its second byte.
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
          // Toshiba's ESC [ stands alone, or is followed straight away by another ESC, unlike a
          // terminal's CSI, which carries parameters.
          if (last || code[i + 1] == esc) vote(ControlSet::toshiba);
          break;
        case '*':
          // ESC * followed by a digit is Toshiba's print quality.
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
  // The hint wins whenever it shares the top count, or when no vote was cast. Otherwise the
  // lowest-numbered set with the top count wins: escp 2 and pcl 2 with an okidata hint gives escp.
  const int most = *std::max_element(votes.begin(), votes.end());
  if (most == 0 || votes[static_cast<std::size_t>(hint)] == most) return hint;
  return static_cast<ControlSet>(std::find(votes.begin(), votes.end(), most) - votes.begin());
}

// The sequence ends here, but everything from its third byte on goes back through as text.
bool PagePrinter::untrusted() {
  replay_from_ = 2;
  mode_ = Mode::text;
  return true;
}

bool PagePrinter::sequence_complete() {
  // The introducer alone does not tell the command. ESC [ and ESC ] are ECMA-48 in every language.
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
  // A sequence introduced by 0x1C ends after two bytes and only FS @ does anything; one introduced
  // by 0x1A also takes two bytes and is dropped.
  if (s[0] == 0x1C) {
    if (s[1] == '@') reset();
    return true;
  }
  if (s[0] == 0x1A) return true;
  // A count of 0 has nothing to skip and leaves the mode alone.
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
      // Bit 0 decides, so both 1 and the digit '1' (0x31) turn the feature on, while 0 and '0'
      // turn it off.
      if (s[1] == '-') printer_underline_ = bit(s[2], 1);
      if (s[1] == 'W') set_double_width_ = bit(s[2], 1);
      // Master select: 0x21 sets elite (bit 0) with double width (0x20) and clears condensed,
      // bold, double strike, italic and underline.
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
      // ESC C 0 needs a fourth byte for its inch count.
      if (s.size() < 3 || (s[2] == 0 && s.size() < 4)) return false;
      if (s[2] != 0) {
        page_length_ = s[2];
      } else if (s[3] != 0) {
        // Inches at 6 lines each: ESC C 0 11 gives 66 lines; ESC C 0 0 leaves the length as it
        // was.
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
      // Densities 0 to 31 take 1 byte a column, 32 to 70 take 3 and 71 to 73 take 6: density 39
      // with 100 columns skips 300 bytes. Any higher density makes the sequence untrusted.
      if (density > 73 || word(s[3], s[4]) > most_columns) return untrusted();
      const std::size_t per_column = density >= 71 ? 6 : density >= 32 ? 3 : 1;
      return skip(word(s[3], s[4]) * per_column);
    }
    // The count sits after a density byte, at two bytes a column.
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
    // These take three argument bytes and are dropped once they have arrived.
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
    // Any other command ends at two bytes and is dropped, never printed.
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
    // An OSC begins with a digit, so Toshiba's ESC ] with anything else is its pica command, and
    // the byte after it is printed.
    if (toshiba) {
      if (s.size() < 3) return false;
      if (!is_digit(s[2])) {
        toshiba_sequence();
        replay_from_ = 2;
        return true;
      }
    }
    // An OSC swallows everything up to its terminator, with string_escape_ noting an ESC that may
    // end it.
    mode_ = Mode::control_string;
    string_escape_ = false;
    return true;
  }
  if (s.size() < 3) return false;
  // ESC [ followed by a non-parameter byte is Toshiba's condensed command on a Toshiba: ESC [ A
  // condenses and then prints the A.
  if (toshiba && s.size() == 3 && !csi_parameter(s[2])) {
    toshiba_sequence();
    replay_from_ = 2;
    return true;
  }
  const std::uint8_t last = s.back();
  // The sequence grows until a byte in 0x40 to 0x7E ends it; of all the finals, only m is acted
  // on.
  if (csi_final(last)) {
    if (last == 'm') select_graphic_rendition();
    return true;
  }
  if (csi_parameter(last) || csi_intermediate(last)) return false;
  // A byte that can neither continue nor end a CSI, such as a control code, makes the sequence
  // untrusted.
  return untrusted();  // not a control sequence: its bytes print
}

void PagePrinter::select_graphic_rendition() {
  std::vector<int> values(1, 0);
  // The bytes between the introducer and the final are read; digits build a value, capped at 1000
  // so it cannot overflow, and any other byte starts a new one. ESC [ 1 ; 4 m gives {1, 4}, and
  // ESC [ m gives {0}, a reset.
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
        // A colour's arguments are stepped over so they are not read as renditions: 38;5;1 skips
        // two values, so its 1 does not turn bold on, while 38;2;r;g;b skips four.
        if (i + 1 < values.size()) i += values[i + 1] == 5 ? 2 : values[i + 1] == 2 ? 4 : 1;
        break;
      default:
        break;
    }
  }
}

bool PagePrinter::okidata_sequence() {
  // Every sequence here ends at two bytes.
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
    // The dot position carries two more bytes after the command.
    case 0x10:  // a dot position, two bytes
      return sequence_.size() >= 4;
    default:
      break;
  }
  return true;
}

bool PagePrinter::toshiba_sequence() {
  // Also reached from ecma_sequence for Toshiba's ESC ] and ESC [.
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
  // Outside 0x21 to 0x2F the command is two bytes long; only ESC E, the reset, acts.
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
    // Each value ends at a letter: a lower-case letter means another value of the same group
    // follows, and an upper-case one ends the sequence. ESC ( s 1 b 1 2 H gives (s, 1, B) then (s,
    // 12, H): bold, then pitch 12.
    if ((b >= '0' && b <= '9') || b == '+' || b == '-' || b == '.') continue;
    const bool more = b >= 0x60 && b <= 0x7E;
    // Any other byte drops the whole sequence, and none of its collected commands is applied.
    if (!more && (b < 0x40 || b > 0x5E)) return true;  // broken: dropped
    const std::string digits(s.begin() + static_cast<std::ptrdiff_t>(value_start),
                             s.begin() + static_cast<std::ptrdiff_t>(at));
    // strtod reads a value made only of signs or dots as 0.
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
  // No ending letter yet, so more bytes are needed.
  return false;
}

void PagePrinter::pcl_command(char parameter, char group, double value, char command) {
  if (parameter == '(' && group == 's') {
    // A pitch is taken only when it is positive, and a stroke weight above 0 means bold. An odd
    // style value sets italic: 1 is italic, 0 upright.
    if (command == 'H' && value > 0) pcl_pitch_ = value;
    if (command == 'B') emphasised_ = value > 0;
    if (command == 'S') style_.italic = std::lround(value) % 2 == 1;
  } else if (parameter == '&' && group == 'k' && command == 'S') {
    const long mode = std::lround(value);
    // Mode 2 is compressed, 4 is elite, and every other mode gives 10.
    pcl_pitch_ = mode == 2 ? laser_compressed : mode == 4 ? 12 : 10;
  } else if (parameter == '&' && group == 'd') {
    // D turns underline on; any other letter in this group turns it off.
    printer_underline_ = command == 'D';
  } else if (parameter == '&' && group == 'l' && command == 'P' && value >= 1) {
    // Lengths below 1 are ignored, and longer ones are capped at 1000 lines.
    page_length_ = static_cast<int>(std::min(value, 1000.0));
  }
}

}  // namespace lorvane::print
