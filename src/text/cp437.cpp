#include "text/cp437.h"

#include <array>

namespace lorvane::platform {

namespace {

constexpr std::array<char32_t, 32> low_symbols = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> upper_half = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// ASCII look-alikes of the control-range symbols and of the upper half, in table order.
constexpr char low_ascii[] = " oO*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr char upper_ascii[] =
    "CueaaaaceeeiiiAA"   // 80
    "EaAooouuyOUcLYPf"   // 90
    "aiounNao?--%%!<>"   // A0
    "###|++++++|+++++"   // B0
    "++++-++++++++=++"   // C0
    "+++++++++++#####"   // D0
    "aBGpSsutFOOd8fen"   // E0
    "=+><()/~o..vn2# ";  // F0
static_assert(sizeof low_ascii == 32 + 1 && sizeof upper_ascii == 128 + 1);

// Letters of the VT100 line-drawing set for 0xB0-0xDF: single lines stand in for double ones.
constexpr char box_line_drawing[] =
    "aaaxuuukkuxkjjjk"   // B0
    "mvwtqnttmlvwtqnv"   // C0
    "vwwmmllnnjl00000";  // D0
static_assert(sizeof box_line_drawing == 48 + 1);

}  // namespace

char32_t cp437_to_unicode(std::uint8_t byte) {
  if (byte < 0x20) return low_symbols[byte];
  if (byte < 0x7F) return byte;
  if (byte == 0x7F) return 0x2302;
  return upper_half[byte - 0x80];
}

std::optional<std::uint8_t> cp437_upper_from_unicode(char32_t character) {
  if (character < 0xA0) {
    // Below U+00A0 only the C1 controls and ASCII lie, and neither is in the upper half.
    return std::nullopt;
  }
  for (std::size_t i = 0; i < upper_half.size(); ++i) {
    if (upper_half[i] == character) return static_cast<std::uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

NarrowGlyph cp437_narrow(std::uint8_t byte) {
  NarrowGlyph glyph;
  if (byte < 0x20) {
    glyph.ascii = low_ascii[byte];
    if (byte == 0x04) glyph.line_drawing = '`';  // diamond
    if (byte == 0x07) glyph.line_drawing = '~';  // bullet
  } else if (byte < 0x7F) {
    glyph.ascii = static_cast<char>(byte);
  } else if (byte == 0x7F) {
    glyph.ascii = '^';
  } else {
    glyph.ascii = upper_ascii[byte - 0x80];
    if (byte >= 0xB0 && byte <= 0xDF) glyph.line_drawing = box_line_drawing[byte - 0xB0];
    switch (byte) {
      case 0x9C:
        glyph.line_drawing = '}';
        break;  // pound sign
      case 0xE3:
        glyph.line_drawing = '{';
        break;  // pi
      case 0xF1:
        glyph.line_drawing = 'g';
        break;  // plus/minus
      case 0xF2:
        glyph.line_drawing = 'z';
        break;  // greater or equal
      case 0xF3:
        glyph.line_drawing = 'y';
        break;  // less or equal
      case 0xF8:
        glyph.line_drawing = 'f';
        break;  // degree
      case 0xF9:
      case 0xFA:
        glyph.line_drawing = '~';
        break;  // bullet
      default:
        break;
    }
  }
  return glyph;
}

}  // namespace lorvane::platform
