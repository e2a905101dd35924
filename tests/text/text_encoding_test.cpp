#include "text/text_encoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvane::print {
namespace {

std::vector<std::uint8_t> bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(TextEncoding, ResolvesAutomaticFromTheFileStart) {
  struct Case {
    std::string text;
    bool whole;
    TextEncoding expected;
  };
  const Case cases[] = {
      {"plain ASCII", true, TextEncoding::cp437},
      {"caf\xC3\xA9 cr\xC3\xA8me", true, TextEncoding::utf8},
      {"caf\xE9", true, TextEncoding::cp437},           // Latin-1 byte
      {"\xDA\xC4\xC4\xBF", true, TextEncoding::cp437},  // code page 437 box
      {"ok \xE2\x94", false, TextEncoding::utf8},       // cut by the sample's end
      {"ok \xE2\x94", true, TextEncoding::cp437},       // cut by the file's end
      {"\xC0\xAF", true, TextEncoding::cp437},          // over-long
      {"\xED\xA0\x80", true, TextEncoding::cp437},      // surrogate
      {"\xF4\x90\x80\x80", true, TextEncoding::cp437},  // past U+10FFFF
  };
  for (const Case& c : cases) {
    const auto sample = bytes(c.text);
    EXPECT_EQ(resolve_encoding(TextEncoding::automatic, sample, c.whole), c.expected) << c.text;
  }
  EXPECT_EQ(resolve_encoding(TextEncoding::latin1, bytes("caf\xC3\xA9"), true),
            TextEncoding::latin1);
}

TEST(TextEncoding, DecodesOneCharacterAtATime) {
  struct Case {
    std::string text;
    TextEncoding encoding;
    Decoded expected;
  };
  const Case cases[] = {
      {"A", TextEncoding::utf8, {U'A', 1, true}},
      {"\xC3\xA9", TextEncoding::utf8, {U'\u00E9', 2, true}},
      {"\xE2\x94\x8C", TextEncoding::utf8, {U'\u250C', 3, true}},
      {"\xF0\x9F\x98\x80", TextEncoding::utf8, {U'\U0001F600', 4, true}},
      {"\xF0\x9F", TextEncoding::utf8, {0, 0, true}},  // needs more bytes
      {"\xF0\x41", TextEncoding::utf8, {replacement_char, 1, false}},
      {"\x80", TextEncoding::utf8, {replacement_char, 1, false}},
      {"\xE0\x80\x80", TextEncoding::utf8, {replacement_char, 1, false}},
      {"\x82", TextEncoding::cp437, {U'\u00E9', 1, true}},
      {"\xE9", TextEncoding::latin1, {U'\u00E9', 1, true}},
      {"\x80", TextEncoding::latin1, {U'\u20AC', 1, true}},
      {"\x81", TextEncoding::latin1, {replacement_char, 1, false}},
  };
  for (const Case& c : cases) {
    const auto in = bytes(c.text);
    const Decoded d = decode_char(in, c.encoding);
    EXPECT_EQ(d.ch, c.expected.ch) << c.text;
    EXPECT_EQ(d.length, c.expected.length) << c.text;
    EXPECT_EQ(d.valid, c.expected.valid) << c.text;
  }
}

TEST(TextEncoding, WidthsAndCodePageBothWays) {
  EXPECT_EQ(display_width(U'a'), 1);
  EXPECT_EQ(display_width(U'\u00E9'), 1);
  EXPECT_EQ(display_width(U'\u0301'), 0);  // combining acute
  EXPECT_EQ(display_width(U'\u4E2D'), 2);
  EXPECT_EQ(display_width(U'\U0001F600'), 2);
  EXPECT_EQ(display_width(U'\u2500'), 1);
  // Widths of every script, from the Unicode data.
  const struct {
    char32_t ch;
    int width;
  } widths[] = {
      {U'\u0D4D', 0},      // Malayalam virama
      {U'\u0D3E', 0},      // Malayalam vowel sign aa, a spacing mark
      {U'\u0BCD', 0},      // Tamil virama
      {U'\u0A3F', 0},      // Gurmukhi vowel sign i
      {U'\u0E34', 0},      // Thai vowel sign i
      {U'\u200D', 0},      // zero width joiner
      {U'\u1160', 0},      // a conjoining Hangul vowel
      {U'\U000E0101', 0},  // a variation selector
      {U'\u0D15', 1},      // Malayalam ka
      {U'\u00AD', 1},      // soft hyphen
      {U'\u0600', 1},      // Arabic number sign: it shows
      {U'\u3000', 2},      // ideographic space
      {U'\U0001F9E0', 2},  // an emoji past the old table's ranges (brain)
      {U'\U0002A6D6', 2},  // a CJK extension B ideograph
      {U'\U00030000', 2},  // plane 3 is wide, assigned or not
      {U'\U0010FFFD', 1},
  };
  for (const auto& w : widths)
    EXPECT_EQ(display_width(w.ch), w.width) << std::hex << static_cast<std::uint32_t>(w.ch);
  for (unsigned b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;  // the house symbol stands for DEL only on screen
    const auto byte = static_cast<std::uint8_t>(b);
    EXPECT_EQ(cp437_byte(cp437_char(byte)), byte) << b;
  }
  EXPECT_FALSE(cp437_byte(U'\u20AC').has_value());
  EXPECT_FALSE(cp437_byte(U'\u4E2D').has_value());
  for (char32_t ch : {U'A', U'\u00E9', U'\u2502', U'\U0001F600'}) {
    std::uint8_t out[4];
    const std::size_t length = encode_utf8(ch, out);
    const Decoded d = decode_char(std::span<const std::uint8_t>(out, length), TextEncoding::utf8);
    EXPECT_EQ(d.ch, ch);
    EXPECT_EQ(d.length, length);
  }
}

TEST(TextEncoding, NamesRoundTrip) {
  for (TextEncoding e :
       {TextEncoding::automatic, TextEncoding::utf8, TextEncoding::cp437, TextEncoding::latin1})
    EXPECT_EQ(parse_encoding(encoding_name(e)), e);
  EXPECT_EQ(parse_encoding("iso-8859-1"), TextEncoding::latin1);
  EXPECT_FALSE(parse_encoding("ebcdic").has_value());
}

}  // namespace
}  // namespace lorvane::print
