/*
 * Checks ansi_colour, which reorders CGA colour numbers into ANSI order, and cell_style, which
 * turns a text-mode attribute byte into a CellStyle for a given ColourDepth. As the cases show,
 * the low nibble is the foreground and the next three bits the background. Bit 7 is blink, or a
 * fourth background bit when blink is off.
 */
#include "platform/terminal/colours.h"

#include <gtest/gtest.h>

namespace lorvane::platform {
namespace {

TEST(Colours, CgaColoursInAnsiOrder) {
  // Bits 0 and 2 trade places: 1 and 4 swap, as do 3 and 6, and 8 to 15 repeat the pattern.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int cga = 0; cga < 16; ++cga) EXPECT_EQ(ansi_colour(cga), expected[cga]) << cga;
}

CellStyle colour(int foreground, int background, bool bold = false, bool blink = false) {
  CellStyle style;
  style.foreground = foreground;
  style.background = background;
  style.bold = bold;
  style.blink = blink;
  return style;
}

CellStyle mono(bool bold, bool blink, bool underline, bool reverse, bool hidden = false) {
  CellStyle style;
  style.bold = bold;
  style.blink = blink;
  style.underline = underline;
  style.reverse = reverse;
  style.hidden = hidden;
  return style;
}

// With eight colours a bright foreground becomes its dark colour plus bold (14 to 3, bold), while
// a bright background just loses its brightness (11 to 6). On monochrome, 0x01 and 0x09 underline,
// 0x70 is reverse and 0x00 is hidden. Any other pair, such as 0x1E, is plain text, with bit 3
// giving bold.
TEST(Colours, AttributesOnEachKindOfTerminal) {
  const struct {
    std::uint8_t attr;
    ColourDepth depth;
    bool blink_enabled;
    CellStyle expected;
  } cases[] = {
      // yellow on blue
      {0x1E, ColourDepth::sixteen, true, colour(11, 4)},
      {0x1E, ColourDepth::eight, true, colour(3, 4, true)},
      // bit 7: blinking, or a bright background
      {0x9F, ColourDepth::sixteen, true, colour(15, 4, false, true)},
      {0x9F, ColourDepth::sixteen, false, colour(15, 12)},
      {0xB1, ColourDepth::sixteen, false, colour(4, 14)},
      {0xB1, ColourDepth::eight, false, colour(4, 6)},
      {0x4E, ColourDepth::sixteen, true, colour(11, 1)},
      // the monochrome adapter's look
      {0x07, ColourDepth::monochrome, true, mono(false, false, false, false)},
      {0x0F, ColourDepth::monochrome, true, mono(true, false, false, false)},
      {0x70, ColourDepth::monochrome, true, mono(false, false, false, true)},
      {0x01, ColourDepth::monochrome, true, mono(false, false, true, false)},
      {0x09, ColourDepth::monochrome, true, mono(true, false, true, false)},
      {0x00, ColourDepth::monochrome, true, mono(false, false, false, false, true)},
      {0x87, ColourDepth::monochrome, true, mono(false, true, false, false)},
      {0x87, ColourDepth::monochrome, false, mono(false, false, false, false)},
      {0x1E, ColourDepth::monochrome, true, mono(true, false, false, false)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cell_style(c.attr, c.depth, c.blink_enabled), c.expected)
        << std::hex << int(c.attr) << " depth " << int(c.depth) << " blink " << c.blink_enabled;
  }
}

}  // namespace
}  // namespace lorvane::platform
