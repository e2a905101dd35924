/*
 * Names, parses, detects and decodes the text encodings, one character at a time. resolve_encoding
 * scans a sample with decode_utf8 to turn automatic into UTF-8 or code page 437. decode_char then
 * sends each character to decode_utf8, the Windows-1252 table or the code page 437 table.
 * cp437_byte reverses the code page 437 table through two lookup tables built on first use, and
 * encode_utf8 writes characters out as UTF-8.
 */
#include "text/text_encoding.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include "text/cp437.h"
#include "text/unicode_table.h"

namespace lorvane::print {

namespace {

// Windows-1252 for 0x80-0x9F; 0 where it has no character.
constexpr std::array<char32_t, 32> windows_1252 = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Reads bytes[0], so bytes must not be empty. The lead byte fixes the length, its payload bits and
// the least value that length may hold. 0x80-0xC1 and 0xF5 up are rejected as one byte of
// replacement_char.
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
      // The least value the first two bytes may hold. For three bytes, 0x800 >> 6 = 0x20, so E0 80
      // gives 0 and is over-long, while ED A0 gives 0x360, the start of the surrogates. For four
      // bytes, F4 90 gives 0x110, past 0x10F.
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

// A value outside the enum falls past the switch and is named Auto.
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

// Compares a lower-cased copy, so "ISO-8859-1" matches too; any other text gives none.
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
    // A sequence cut by the sample's end can never complete in a whole file, so it counts as
    // invalid. In a partial sample the rest may follow, so the text counts as UTF-8.
    if (d.length == 0) return whole_file ? TextEncoding::cp437 : TextEncoding::utf8;
    if (!d.valid) return TextEncoding::cp437;
    at += d.length;
  }
  // With no byte from 0x80 up nothing marks the text as UTF-8, so code page 437 is chosen.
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
    // automatic is not resolved here and reads as code page 437.
    case TextEncoding::automatic:
    case TextEncoding::cp437:
      break;
  }
  return {cp437_char(byte), 1, true};
}

int display_width(char32_t ch) {
  return unicode::char_class(ch) & unicode::width_bits;
}

char32_t cp437_char(std::uint8_t byte) {
  return platform::cp437_to_unicode(byte);
}

std::optional<std::uint8_t> cp437_byte(char32_t ch) {
  if (ch < 0x80) return static_cast<std::uint8_t>(ch);
  // Printing looks up every character: the upper half's characters all lie below U+0400 or
  // from U+2000 to U+25FF, so two small tables by character hold them (0: none).
  constexpr char32_t low_end = 0x400;
  constexpr char32_t high_start = 0x2000;
  constexpr char32_t high_end = 0x2600;
  struct Tables {
    std::array<std::uint8_t, low_end> low{};
    std::array<std::uint8_t, high_end - high_start> high{};
  };
  // Built once, on the first call. Each upper-half byte is filed under its character, so a slot
  // left 0 means no byte; no entry can be 0, since every stored byte is from 0x80 up.
  static const Tables tables = [] {
    Tables made;
    for (unsigned i = 0; i < 128; ++i) {
      const auto byte = static_cast<std::uint8_t>(0x80 + i);
      const char32_t each = platform::cp437_to_unicode(byte);
      if (each < low_end) {
        made.low[each] = byte;
      } else {
        // at checks the bound, so a character outside both ranges throws instead of writing past
        // the table.
        made.high.at(each - high_start) = byte;
      }
    }
    return made;
  }();
  // Characters from U+0400 to U+1FFF, and from U+2600 up, give none without reading a table.
  const std::uint8_t byte = ch < low_end                        ? tables.low[ch]
                            : ch >= high_start && ch < high_end ? tables.high[ch - high_start]
                                                                : 0;
  if (byte == 0) return std::nullopt;
  return byte;
}

char32_t latin1_char(std::uint8_t byte) {
  return decode_char(std::span<const std::uint8_t>(&byte, 1), TextEncoding::latin1).ch;
}

// For U+00E9: 0xE9 >> 6 = 3 gives C3, and 0xE9 & 0x3F = 0x29 gives A9.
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
