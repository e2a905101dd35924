#include "text/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "text/cp437.h"

namespace lorvane::print {

namespace {

struct Range {
  char32_t first;
  char32_t last;
};

// Combining marks and zero-width characters, the common ones of the scripts in use.
constexpr std::array<Range, 24> zero_width = {{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05C7},   {0x0610, 0x061A},
    {0x064B, 0x065F}, {0x0670, 0x0670}, {0x06D6, 0x06ED}, {0x0900, 0x0902},   {0x093A, 0x094F},
    {0x0E31, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x200B, 0x200F},
    {0x202A, 0x202E}, {0x2060, 0x2064}, {0x20D0, 0x20FF}, {0x302A, 0x302F},   {0x3099, 0x309A},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0100, 0xE01EF},
}};

// East Asian wide and full-width characters, and the emoji shown wide.
constexpr std::array<Range, 45> wide = {{
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F5},   {0x26FA, 0x26FD},
    {0x2705, 0x2705},   {0x270A, 0x270B},   {0x2728, 0x2728},   {0x274C, 0x274E},
    {0x2753, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27BF},   {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B55},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},
    {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},
    {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x16FE0, 0x18AFF}, {0x1B000, 0x1B2FF}, {0x1F300, 0x1FAFF},
    {0x20000, 0x3FFFD},
}};

template <std::size_t N>
bool in_ranges(const std::array<Range, N>& ranges, char32_t ch) {
  auto it = std::upper_bound(ranges.begin(), ranges.end(), ch,
                             [](char32_t c, const Range& r) { return c < r.first; });
  return it != ranges.begin() && ch <= std::prev(it)->last;
}

// Windows-1252 for 0x80-0x9F; 0 where it has no character.
constexpr std::array<char32_t, 32> windows_1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

Decoded decode_utf8(std::span<const std::uint8_t> bytes) {
  const std::uint8_t lead = bytes[0];
  if (lead < 0x80) return {lead, 1, true};
  std::size_t length = 0;
  char32_t ch = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, ch = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, ch = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, ch = lead & 0x07, least = 0x10000;
  } else {
    return {replacement_char, 1, false};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == bytes.size()) {
      // What has come so far could still be a character; checked again with the rest.
      return {0, 0, true};
    }
    if ((bytes[i] & 0xC0) != 0x80) return {replacement_char, 1, false};
    ch = (ch << 6) | (bytes[i] & 0x3F);
    // Over-long forms, surrogates and values past U+10FFFF are caught at the second byte so
    // that an incomplete sequence is never reported as one that could complete.
    if (i == 1) {
      const char32_t low_bound = least >> (6 * (length - 2));
      const char32_t so_far = ch;
      if (so_far < low_bound || (length == 3 && so_far >= 0x360 && so_far <= 0x37F) ||
          (length == 4 && so_far > 0x10F))
        return {replacement_char, 1, false};
    }
  }
  return {ch, static_cast<std::uint8_t>(length), true};
}

}  // namespace

std::string_view encoding_name(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::automatic:
      return "Auto";
    case TextEncoding::utf8:
      return "UTF-8";
    case TextEncoding::cp437:
      return "CP437";
    case TextEncoding::latin1:
      return "Latin-1";
  }
  return "Auto";
}

std::optional<TextEncoding> parse_encoding(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "auto") return TextEncoding::automatic;
  if (lower == "utf-8" || lower == "utf8") return TextEncoding::utf8;
  if (lower == "cp437" || lower == "437") return TextEncoding::cp437;
  if (lower == "latin-1" || lower == "latin1" || lower == "iso-8859-1" || lower == "windows-1252")
    return TextEncoding::latin1;
  return std::nullopt;
}

TextEncoding resolve_encoding(TextEncoding chosen, std::span<const std::uint8_t> sample,
                              bool whole_file) {
  if (chosen != TextEncoding::automatic) return chosen;
  bool high = false;
  for (std::size_t at = 0; at < sample.size();) {
    if (sample[at] < 0x80) {
      ++at;
      continue;
    }
    high = true;
    const Decoded d = decode_utf8(sample.subspan(at));
    if (d.length == 0) return whole_file ? TextEncoding::cp437 : TextEncoding::utf8;
    if (!d.valid) return TextEncoding::cp437;
    at += d.length;
  }
  return high ? TextEncoding::utf8 : TextEncoding::cp437;
}

Decoded decode_char(std::span<const std::uint8_t> bytes, TextEncoding resolved) {
  const std::uint8_t byte = bytes[0];
  switch (resolved) {
    case TextEncoding::utf8:
      return decode_utf8(bytes);
    case TextEncoding::latin1:
      if (byte >= 0x80 && byte < 0xA0) {
        const char32_t ch = windows_1252[byte - 0x80];
        return ch == 0 ? Decoded{replacement_char, 1, false} : Decoded{ch, 1, true};
      }
      return {byte, 1, true};
    case TextEncoding::automatic:
    case TextEncoding::cp437:
      break;
  }
  return {cp437_char(byte), 1, true};
}

int display_width(char32_t ch) {
  if (ch < 0x300) return 1;
  if (in_ranges(zero_width, ch)) return 0;
  return in_ranges(wide, ch) ? 2 : 1;
}

char32_t cp437_char(std::uint8_t byte) {
  return platform::cp437_to_unicode(byte);
}

std::optional<std::uint8_t> cp437_byte(char32_t ch) {
  if (ch < 0x80) return static_cast<std::uint8_t>(ch);
  // The upper half by character, sorted once: printing looks up every character.
  struct Entry {
    char32_t ch;
    std::uint8_t byte;
  };
  static const std::array<Entry, 128> by_char = [] {
    std::array<Entry, 128> table{};
    for (unsigned i = 0; i < 128; ++i)
      table[i] = {platform::cp437_to_unicode(static_cast<std::uint8_t>(0x80 + i)),
                  static_cast<std::uint8_t>(0x80 + i)};
    std::sort(table.begin(), table.end(),
              [](const Entry& a, const Entry& b) { return a.ch < b.ch; });
    return table;
  }();
  auto it = std::lower_bound(by_char.begin(), by_char.end(), ch,
                             [](const Entry& e, char32_t c) { return e.ch < c; });
  if (it == by_char.end() || it->ch != ch) return std::nullopt;
  return it->byte;
}

char32_t latin1_char(std::uint8_t byte) {
  return decode_char(std::span<const std::uint8_t>(&byte, 1), TextEncoding::latin1).ch;
}

std::size_t encode_utf8(char32_t ch, std::uint8_t* out) {
  if (ch < 0x80) {
    out[0] = static_cast<std::uint8_t>(ch);
    return 1;
  }
  if (ch < 0x800) {
    out[0] = static_cast<std::uint8_t>(0xC0 | (ch >> 6));
    out[1] = static_cast<std::uint8_t>(0x80 | (ch & 0x3F));
    return 2;
  }
  if (ch < 0x10000) {
    out[0] = static_cast<std::uint8_t>(0xE0 | (ch >> 12));
    out[1] = static_cast<std::uint8_t>(0x80 | ((ch >> 6) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 | (ch & 0x3F));
    return 3;
  }
  out[0] = static_cast<std::uint8_t>(0xF0 | (ch >> 18));
  out[1] = static_cast<std::uint8_t>(0x80 | ((ch >> 12) & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | ((ch >> 6) & 0x3F));
  out[3] = static_cast<std::uint8_t>(0x80 | (ch & 0x3F));
  return 4;
}

}  // namespace lorvane::print
