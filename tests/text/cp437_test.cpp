#include "text/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace lorvane::platform {
namespace {

TEST(Cp437, EveryByteHasItsOwnCharacter) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte)
    seen.insert(cp437_to_unicode(static_cast<std::uint8_t>(byte)));
  // 256 distinct values in the set prove that no two bytes share a character.
  EXPECT_EQ(seen.size(), 256u);
  // Bytes 0x20 to 0x7E must come through as the same code points.
  for (int byte = 0x20; byte < 0x7F; ++byte)
    EXPECT_EQ(cp437_to_unicode(static_cast<std::uint8_t>(byte)), static_cast<char32_t>(byte));
}

TEST(Cp437, GlyphsOfTheScreen) {
  const struct {
    std::uint8_t byte;
    char32_t character;
  } cases[] = {
      {0x00, 0},    {0x01, U'☺'}, {0x08, U'◘'}, {0x1F, U'▼'}, {0x7F, U'⌂'},      {0x80, U'Ç'},
      {0xB0, U'░'}, {0xB3, U'│'}, {0xBA, U'║'}, {0xBB, U'╗'}, {0xBC, U'╝'},      {0xC4, U'─'},
      {0xC8, U'╚'}, {0xC9, U'╔'}, {0xCD, U'═'}, {0xCE, U'╬'}, {0xDA, U'┌'},      {0xDB, U'█'},
      {0xDF, U'▀'}, {0xE1, U'ß'}, {0xFA, U'·'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437_to_unicode(c.byte), c.character) << int(c.byte);
}

TEST(Cp437, TypedCharactersMapBackOnlyToTheUpperHalf) {
  for (int byte = 0x80; byte < 256; ++byte) {
    const auto back = cp437_upper_from_unicode(cp437_to_unicode(static_cast<std::uint8_t>(byte)));
    ASSERT_TRUE(back.has_value()) << byte;
    EXPECT_EQ(*back, byte);
  }
  // A typed smiley must not become the control character 0x01, nor a letter itself.
  EXPECT_FALSE(cp437_upper_from_unicode(U'☺').has_value());
  // A lower-half character such as an ASCII letter is refused, and so is a character outside the
  // table, such as the euro sign.
  EXPECT_FALSE(cp437_upper_from_unicode(U'A').has_value());
  EXPECT_FALSE(cp437_upper_from_unicode(U'€').has_value());
  // 0x85 as a code point is refused, even though the byte 0x85 belongs to the upper half.
  EXPECT_FALSE(cp437_upper_from_unicode(0x85).has_value());
}

TEST(Cp437, NarrowTerminalsGetPrintableStandIns) {
  for (int byte = 0; byte < 256; ++byte) {
    const NarrowGlyph glyph = cp437_narrow(static_cast<std::uint8_t>(byte));
    EXPECT_GE(glyph.ascii, 0x20) << byte;
    EXPECT_LT(glyph.ascii, 0x7F) << byte;
  }
  const struct {
    std::uint8_t byte;
    char line_drawing;
  } frame[] = {{0xC9, 'l'}, {0xBB, 'k'}, {0xC8, 'm'}, {0xBC, 'j'}, {0xBA, 'x'}, {0xCD, 'q'},
               {0xC5, 'n'}, {0xCC, 't'}, {0xB9, 'u'}, {0xCB, 'w'}, {0xCA, 'v'}, {0x41, 0}};
  // Double-line frame pieces each get a line-drawing letter, while a plain letter such as 0x41
  // gets 0.
  for (const auto& c : frame)
    EXPECT_EQ(cp437_narrow(c.byte).line_drawing, c.line_drawing) << int(c.byte);
  EXPECT_EQ(cp437_narrow(0x82).ascii, 'e');
  EXPECT_EQ(cp437_narrow(0x00).ascii, ' ');
}

}  // namespace
}  // namespace lorvane::platform
