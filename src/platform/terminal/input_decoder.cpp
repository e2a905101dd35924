#include "platform/terminal/input_decoder.h"

#include <algorithm>
#include <array>
#include <cwchar>
#include <optional>

#include "text/cp437.h"

namespace lorvane::platform {

namespace {

// Longer than any sequence a terminal sends: past this a sequence is dropped as broken.
constexpr std::size_t max_sequence = 48;

enum class Modifier : std::uint8_t { none, shift, alt, ctrl };

// The modifier parameter of xterm sequences: 1 + (1 Shift, 2 Alt, 4 Ctrl).
Modifier modifier_from_parameter(int parameter) {
  const int bits = parameter - 1;
  if (bits <= 0) return Modifier::none;
  if (bits & 4) return Modifier::ctrl;
  if (bits & 2) return Modifier::alt;
  return Modifier::shift;
}

enum class Nav : std::uint8_t {
  home,
  up,
  page_up,
  left,
  centre,
  right,
  end,
  down,
  page_down,
  insert,
  del
};

struct NavScans {
  std::uint8_t plain, ctrl, alt;
};

// Scan codes of the cursor block as the BIOS reports them alone, with Ctrl and with Alt.
constexpr std::array<NavScans, 11> nav_scans = {{
    {0x47, 0x77, 0x97},
    {0x48, 0x8D, 0x98},
    {0x49, 0x84, 0x99},
    {0x4B, 0x73, 0x9B},
    {0x4C, 0x8F, 0x4C},
    {0x4D, 0x74, 0x9D},
    {0x4F, 0x75, 0x9F},
    {0x50, 0x91, 0xA0},
    {0x51, 0x76, 0xA1},
    {0x52, 0x92, 0xA2},
    {0x53, 0x93, 0xA3},
}};

KeyCode nav_key(Nav nav, Modifier modifier) {
  const NavScans& scans = nav_scans[static_cast<std::size_t>(nav)];
  const std::uint8_t scan = modifier == Modifier::ctrl  ? scans.ctrl
                            : modifier == Modifier::alt ? scans.alt
                                                        : scans.plain;
  return static_cast<KeyCode>(scan << 8);
}

// F1 to F12; Shift, Ctrl and Alt each have their own range of scan codes.
KeyCode function_key(int number, Modifier modifier) {
  int base = 0;
  if (number <= 10) {
    base = modifier == Modifier::shift  ? 0x54
           : modifier == Modifier::ctrl ? 0x5E
           : modifier == Modifier::alt  ? 0x68
                                        : 0x3B;
    return static_cast<KeyCode>((base + number - 1) << 8);
  }
  base = modifier == Modifier::shift  ? 0x87
         : modifier == Modifier::ctrl ? 0x89
         : modifier == Modifier::alt  ? 0x8B
                                      : 0x85;
  return static_cast<KeyCode>((base + number - 11) << 8);
}

std::optional<KeyCode> control_key(std::uint8_t byte) {
  switch (byte) {
    case 0x00:
      return 0x0300;  // Ctrl-@
    case 0x08:
    case 0x7F:
      return key::backspace;
    case 0x09:
      return key::tab;
    case 0x0D:
      return key::enter;
    case 0x1B:
      return key::escape;
    case 0x1C:
      return 0x2B1C;
    case 0x1D:
      return 0x1B1D;
    case 0x1E:
      return 0x071E;
    case 0x1F:
      return 0x0C1F;
    default:
      break;
  }
  if (byte <= 0x1A) return ctrl_letter(static_cast<char>('A' + byte - 1));
  return std::nullopt;
}

std::optional<KeyCode> plain_key(std::uint8_t byte) {
  if (byte >= 0x20 && byte < 0x7F) return key_for_char(static_cast<char>(byte));
  return control_key(byte);
}

// Alt held with the key that types `byte`: character 0 and the key's scan code.
std::optional<KeyCode> alt_key(std::uint8_t byte) {
  switch (byte) {
    case 0x0D:
      return 0x1C00;
    case 0x08:
    case 0x7F:
      return 0x0E00;
    case 0x09:
      return 0xA500;
    case ' ':
      return key::space;
    default:
      break;
  }
  if (byte >= 0x01 && byte <= 0x1A) return alt_letter(static_cast<char>('A' + byte - 1));
  if (byte < 0x20 || byte >= 0x7F) return std::nullopt;
  const std::optional<KeyCode> typed = key_for_char(static_cast<char>(byte));
  if (!typed) return std::nullopt;
  int scan = key_scan(*typed);
  // The digit row has scan codes of its own with Alt: Alt-1 is 0x78 ... Alt-= is 0x83.
  if (scan >= 0x02 && scan <= 0x0D) scan += 0x76;
  return static_cast<KeyCode>(scan << 8);
}

void add_key(std::vector<InputEvent>& events, std::optional<KeyCode> code) {
  if (code) events.push_back({InputKind::key, *code});
}

void add_mouse(std::vector<InputEvent>& events, InputKind kind, int button, int row, int col) {
  events.push_back({kind, 0, button, std::max(row, 0), std::max(col, 0)});
}

// An xterm button field: low bits 0 left, 1 middle, 2 right, 3 none; 32 motion; 64 wheel (0 up,
// 1 down, 2 and 3 sideways); 4, 8 and 16 the Shift, Meta and Ctrl keys.
void add_report(std::vector<InputEvent>& events, int field, bool release, int row, int col) {
  const int code = field & 3;
  if (field & 64) {
    if ((field & 128) == 0 && code < 2 && !release)
      events.push_back(
          {InputKind::wheel, 0, 0, std::max(row, 0), std::max(col, 0), code == 0 ? -1 : 1});
    return;
  }
  const bool motion = (field & 32) != 0;
  if (code == 3) {
    if (motion) {
      add_mouse(events, InputKind::move, 0, row, col);
    } else {
      // The byte encoding does not say which button went up.
      for (int button = 0; button < 3; ++button)
        add_mouse(events, InputKind::release, button, row, col);
    }
    return;
  }
  const int button = code == 0 ? 0 : code == 1 ? 2 : 1;
  const InputKind kind = release ? InputKind::release : motion ? InputKind::move : InputKind::press;
  add_mouse(events, kind, button, row, col);
}

struct Parameters {
  std::array<int, 4> values{};
  int count = 0;
  int get(int index, int fallback) const {
    return index < count && values[static_cast<std::size_t>(index)] > 0
               ? values[static_cast<std::size_t>(index)]
               : fallback;
  }
};

// Reads decimal parameters separated by ';' from `start`; returns the index of the first other
// byte (input.size() when the input ends first).
std::size_t read_parameters(std::string_view input, std::size_t start, Parameters& parameters) {
  std::size_t i = start;
  int value = 0;
  bool any = false;
  for (; i < input.size(); ++i) {
    const char c = input[i];
    if (c >= '0' && c <= '9') {
      value = std::min(value * 10 + (c - '0'), 99999);
      any = true;
    } else if (c == ';') {
      if (parameters.count < 4)
        parameters.values[static_cast<std::size_t>(parameters.count++)] = value;
      value = 0;
      any = true;
    } else {
      break;
    }
  }
  if (any && parameters.count < 4)
    parameters.values[static_cast<std::size_t>(parameters.count++)] = value;
  return i;
}

std::optional<KeyCode> tilde_key(int number, Modifier modifier) {
  switch (number) {
    case 1:
    case 7:
      return nav_key(Nav::home, modifier);
    case 2:
      return nav_key(Nav::insert, modifier);
    case 3:
      return nav_key(Nav::del, modifier);
    case 4:
    case 8:
      return nav_key(Nav::end, modifier);
    case 5:
      return nav_key(Nav::page_up, modifier);
    case 6:
      return nav_key(Nav::page_down, modifier);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return function_key(number - 10, modifier);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return function_key(number - 11, modifier);
    case 23:
    case 24:
      return function_key(number - 12, modifier);
    default:
      return std::nullopt;
  }
}

// Final letters shared by CSI and SS3 sequences.
std::optional<KeyCode> letter_key(char final, Modifier modifier) {
  switch (final) {
    case 'A':
      return nav_key(Nav::up, modifier);
    case 'B':
      return nav_key(Nav::down, modifier);
    case 'C':
      return nav_key(Nav::right, modifier);
    case 'D':
      return nav_key(Nav::left, modifier);
    case 'E':
      return nav_key(Nav::centre, modifier);
    case 'H':
      return nav_key(Nav::home, modifier);
    case 'F':
      return nav_key(Nav::end, modifier);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return function_key(final - 'P' + 1, modifier);
    default:
      return std::nullopt;
  }
}

// The numeric keypad in application mode (ESC O and a letter).
std::optional<KeyCode> keypad_key(char final) {
  if (final >= 'p' && final <= 'y') return key_for_char(static_cast<char>('0' + final - 'p'));
  switch (final) {
    case 'M':
      return key::enter;
    case 'j':
      return 0x372A;  // *
    case 'k':
      return 0x4E2B;  // +
    case 'm':
      return 0x4A2D;  // -
    case 'n':
      return 0x532E;  // .
    case 'o':
      return key_for_char('/');
    case 'X':
      return key_for_char('=');
    default:
      return std::nullopt;
  }
}

}  // namespace

HighCharacters locale_high_characters() {
  HighCharacters high{};
  if (MB_CUR_MAX != 1) return high;
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    const std::wint_t wide = std::btowc(byte);
    const bool surrogate = wide >= 0xD800 && wide <= 0xDFFF;
    if (wide != WEOF && wide >= 0xA0 && !surrogate)
      high[static_cast<std::size_t>(byte - 0x80)] = wide;
  }
  return high;
}

void InputDecoder::feed(std::string_view bytes, std::vector<InputEvent>& events) {
  pending_.append(bytes);
  std::size_t position = 0;
  while (position < pending_.size()) {
    const std::size_t taken =
        decode_one(std::string_view(pending_).substr(position), false, events);
    if (taken == 0) break;
    position += taken;
  }
  pending_.erase(0, position);
}

void InputDecoder::expire(std::vector<InputEvent>& events) {
  std::size_t position = 0;
  while (position < pending_.size())
    position += decode_one(std::string_view(pending_).substr(position), true, events);
  pending_.clear();
  skipping_ = false;
}

std::size_t InputDecoder::skip(std::string_view input) {
  std::size_t at = 0;
  while (at < input.size() && static_cast<std::uint8_t>(input[at]) >= 0x20 &&
         static_cast<std::uint8_t>(input[at]) < 0x40)
    ++at;
  if (at == input.size()) return at;  // the end is still to come
  skipping_ = false;
  const auto last = static_cast<std::uint8_t>(input[at]);
  // The final byte ends the sequence; any other byte goes on as input of its own.
  return last >= 0x40 && last <= 0x7E ? at + 1 : at;
}

std::size_t InputDecoder::decode_one(std::string_view input, bool final,
                                     std::vector<InputEvent>& events) {
  if (skipping_) {
    if (const std::size_t taken = skip(input)) return taken;
  }
  if (inside_ == Inside::paste) return decode_paste(input, final, events);
  if (inside_ != Inside::nothing) return skip_string(input, final);
  const auto byte = static_cast<std::uint8_t>(input[0]);
  if (byte == 0x1B) return decode_escape(input, final, events);
  if (byte >= 0x80) return decode_high(input, final, events);
  add_key(events, plain_key(byte));
  return 1;
}

std::size_t InputDecoder::decode_escape(std::string_view input, bool final,
                                        std::vector<InputEvent>& events) {
  // Until the sequence is complete: wait, or when nothing more comes drop it whole.
  const auto incomplete = [&]() -> std::size_t { return final ? input.size() : 0; };
  // Whatever follows up to the sequence's end is dropped too.
  const auto too_long = [&](std::size_t at) -> std::size_t {
    skipping_ = true;
    return at;
  };
  if (input.size() == 1) {
    if (final) add_key(events, key::escape);
    return final ? 1 : 0;
  }
  const char second = input[1];
  const bool starts_string =
      second == ']' || second == 'P' || second == 'X' || second == '^' || second == '_';
  if ((second == '[' || second == 'O' || starts_string) && input.size() == 2) {
    // With nothing after it, it was Alt and a key.
    if (!final) return 0;
    add_key(events, alt_key(static_cast<std::uint8_t>(second)));
    return 2;
  }
  if (starts_string) {
    inside_ = second == ']' ? Inside::osc : Inside::control_string;
    return 2;
  }
  if (second == 'O') {
    Parameters parameters;
    const std::size_t at = read_parameters(input, 2, parameters);
    if (at >= max_sequence) return too_long(at);
    if (at >= input.size()) return incomplete();
    const char last = input[at];
    const Modifier modifier = modifier_from_parameter(parameters.get(0, 1));
    if (const auto code = letter_key(last, modifier)) {
      add_key(events, code);
    } else {
      add_key(events, keypad_key(last));
    }
    return at + 1;
  }
  if (second == '[') return decode_csi(input, 2, final, events);
  const auto next = static_cast<std::uint8_t>(second);
  const std::optional<KeyCode> alt = alt_key(next);
  if (next == 0x1B || next >= 0x80 || !alt) {
    // Esc pressed before something that has no Alt form: both count on their own.
    add_key(events, key::escape);
    return 1;
  }
  add_key(events, alt);
  return 2;
}

std::size_t InputDecoder::decode_csi(std::string_view input, std::size_t start, bool final,
                                     std::vector<InputEvent>& events) {
  const auto incomplete = [&]() -> std::size_t { return final ? input.size() : 0; };
  // The limit counts from the Esc of the two-byte introducer.
  const std::size_t limit = max_sequence - 2 + start;
  if (input.size() == start) return incomplete();
  const char third = input[start];
  if (third == 'M') {  // mouse report in bytes: CSI M button column row
    if (input.size() < start + 4) return incomplete();
    const int field = static_cast<std::uint8_t>(input[start + 1]) - 32;
    const int col = static_cast<std::uint8_t>(input[start + 2]) - 33;
    const int row = static_cast<std::uint8_t>(input[start + 3]) - 33;
    add_report(events, field, false, row, col);
    return start + 4;
  }
  if (third == '[') {  // the Linux console's F1 to F5
    if (input.size() < start + 2) return incomplete();
    if (input[start + 1] >= 'A' && input[start + 1] <= 'E')
      add_key(events, function_key(input[start + 1] - 'A' + 1, Modifier::none));
    return start + 2;
  }
  const bool mouse = third == '<';
  Parameters parameters;
  const std::size_t numbers_end = read_parameters(input, mouse ? start + 1 : start, parameters);
  std::size_t at = numbers_end;
  // Private markers and intermediates of sequences nobody asked for are skipped.
  while (at < input.size() && at < limit && static_cast<std::uint8_t>(input[at]) >= 0x20 &&
         static_cast<std::uint8_t>(input[at]) < 0x40)
    ++at;
  if (at >= limit) {
    skipping_ = true;  // whatever follows up to the sequence's end is dropped too
    return at;
  }
  if (at >= input.size()) return incomplete();
  const auto last = static_cast<std::uint8_t>(input[at]);
  if (last < 0x40 || last > 0x7E) return at;  // broken: the byte goes on as input of its own
  if (mouse) {
    if ((last == 'M' || last == 'm') && parameters.count == 3)
      add_report(events, parameters.get(0, 0), last == 'm', parameters.get(2, 1) - 1,
                 parameters.get(1, 1) - 1);
    return at + 1;
  }
  if (last == '~' && at == numbers_end && parameters.count == 1 && parameters.get(0, 0) == 200) {
    inside_ = Inside::paste;
    pasted_text_ = false;
    paste_line_ended_ = false;
    paste_mark_ = 0;
    return at + 1;
  }
  const Modifier modifier = modifier_from_parameter(parameters.get(1, 1));
  if (last == '~') {
    add_key(events, tilde_key(parameters.get(0, 0), modifier));
  } else if (last == 'Z') {
    add_key(events, 0x0F00);  // Shift-Tab
  } else {
    add_key(events, letter_key(static_cast<char>(last), modifier));
  }
  return at + 1;
}

bool InputDecoder::c1_control(std::uint8_t byte) const {
  // A UTF-8 terminal sends no such byte alone; an 8-bit one sends it unless the locale makes it
  // a character.
  return byte >= 0x80 && byte <= 0x9F && (utf8_ || high_[byte - 0x80u] == 0);
}

std::size_t InputDecoder::decode_high(std::string_view input, bool final,
                                      std::vector<InputEvent>& events) {
  const auto lead = static_cast<std::uint8_t>(input[0]);
  if (c1_control(lead)) {
    const bool csi = lead == 0x9B;
    const bool starts_string =
        lead == 0x90 || lead == 0x98 || lead == 0x9D || lead == 0x9E || lead == 0x9F;
    if ((csi || starts_string) && input.size() > 1) {
      if (csi) return decode_csi(input, 1, final, events);
      inside_ = lead == 0x9D ? Inside::osc : Inside::control_string;
      return 1;
    }
    // Alone it is the Meta key it always was.
    if ((csi || starts_string) && !final) return 0;
  }
  std::uint8_t character = 0;
  bool meta = false;
  const std::size_t taken = read_high(input, final, character, meta);
  if (meta) {
    add_key(events, alt_key(lead & 0x7F));
  } else if (character != 0) {
    add_key(events, static_cast<KeyCode>(character));
  }
  return taken;
}

std::size_t InputDecoder::read_high(std::string_view input, bool final, std::uint8_t& character,
                                    bool& meta) const {
  const auto lead = static_cast<std::uint8_t>(input[0]);
  character = 0;
  meta = false;
  if (!utf8_) {
    const char32_t wide = high_[lead - 0x80u];
    if (wide == 0) {
      meta = true;
    } else {
      character = cp437_upper_from_unicode(wide).value_or(0);
    }
    return 1;
  }
  const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                             : lead >= 0xE0 && lead <= 0xEF ? 3
                             : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                            : 0;
  if (length == 0) {
    meta = true;
    return 1;
  }
  char32_t wide = lead & (0x7F >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= input.size() && !final) return 0;
    if (i >= input.size() || (static_cast<std::uint8_t>(input[i]) & 0xC0) != 0x80) {
      meta = true;
      return 1;
    }
    wide = wide << 6 | (static_cast<std::uint8_t>(input[i]) & 0x3F);
  }
  character = cp437_upper_from_unicode(wide).value_or(0);
  return length;
}

std::size_t InputDecoder::skip_string(std::string_view input, bool final) {
  for (std::size_t at = 0; at < input.size(); ++at) {
    const auto byte = static_cast<std::uint8_t>(input[at]);
    // BEL ends an OSC as xterm has it; the C1 ST only where bytes are not UTF-8, in which it may
    // be part of a character.
    if ((byte == 0x07 && inside_ == Inside::osc) || (byte == 0x9C && !utf8_ && c1_control(byte))) {
      inside_ = Inside::nothing;
      return at + 1;
    }
    if (byte != 0x1B) continue;
    if (at + 1 < input.size()) {
      if (input[at + 1] == '\\') {
        inside_ = Inside::nothing;
        return at + 2;
      }
      continue;  // any other Esc is part of the string
    }
    if (!final) return at;  // the byte after the Esc decides
    inside_ = Inside::nothing;
    return at + 1;
  }
  return input.size();
}

std::size_t InputDecoder::decode_paste(std::string_view input, bool final,
                                       std::vector<InputEvent>& events) {
  // The end mark is matched in the decoder's state, not kept as bytes that wait: however long
  // the terminal pauses within it, it ends the paste, and nothing typed after it is pasted text.
  constexpr std::string_view end_mark = "\x1b[201~";
  const auto byte = static_cast<std::uint8_t>(input[0]);
  if (paste_mark_ > 0 && input[0] == end_mark[paste_mark_]) {
    if (++paste_mark_ == end_mark.size()) {
      inside_ = Inside::nothing;
      paste_mark_ = 0;
    }
    return 1;
  }
  if (paste_mark_ > 0) {
    // Not the end after all: the Esc in the pasted text is dropped, what followed it is text.
    for (std::size_t i = 1; i < paste_mark_; ++i) add_pasted(events, *plain_key(end_mark[i]));
    paste_mark_ = 0;
  }
  if (byte == 0x1B) {
    paste_mark_ = 1;
    return 1;
  }
  if (byte == '\r' || byte == '\n') {
    if (pasted_text_) paste_line_ended_ = true;
    return 1;
  }
  if (byte == '\t') {
    add_pasted(events, key::space);
    return 1;
  }
  if (byte < 0x80) {
    if (byte >= 0x20 && byte < 0x7F) add_pasted(events, *plain_key(byte));
    return 1;
  }
  std::uint8_t character = 0;
  bool meta = false;
  const std::size_t taken = read_high(input, final, character, meta);
  if (character != 0) add_pasted(events, static_cast<KeyCode>(character));
  return taken;
}

void InputDecoder::add_pasted(std::vector<InputEvent>& events, KeyCode code) {
  // A run of line ends between two pieces of text is one blank: a one-line entry takes a pasted
  // list as one line, and a copied line's own line end adds nothing.
  if (paste_line_ended_) events.push_back({InputKind::paste, key::space});
  paste_line_ended_ = false;
  pasted_text_ = true;
  events.push_back({InputKind::paste, code});
}

std::vector<InputEvent> decode_input(std::string_view bytes, bool utf8,
                                     const HighCharacters& high) {
  InputDecoder decoder(utf8, high);
  std::vector<InputEvent> events;
  decoder.feed(bytes, events);
  decoder.expire(events);
  return events;
}

}  // namespace lorvane::platform
