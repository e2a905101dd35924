#include "platform/terminal/colours.h"

#include <array>

namespace lorvane::platform {

int ansi_colour(int cga_colour) {
  static constexpr std::array<int, 8> base = {0, 4, 2, 6, 1, 5, 3, 7};
  return base[static_cast<std::size_t>(cga_colour & 7)] + (cga_colour & 8);
}

CellStyle cell_style(std::uint8_t attr, ColourDepth depth, bool blink_enabled) {
  CellStyle style;
  const bool bit7 = (attr & 0x80) != 0;
  style.blink = blink_enabled && bit7;
  if (depth == ColourDepth::monochrome) {
    // The monochrome adapter knows black, normal, bright, reverse (0x70), underline
    // (foreground 1) and blink; every other colour shows as normal.
    const int foreground = attr & 7;
    const int background = (attr >> 4) & 7;
    style.bold = (attr & 0x08) != 0;
    if (foreground == 0 && background == 0) {
      style.hidden = true;
    } else if (foreground == 0 && background == 7) {
      style.reverse = true;
    } else if (foreground == 1) {
      style.underline = true;
    }
    return style;
  }
  int foreground = ansi_colour(attr & 0x0F);
  int background = ansi_colour((attr >> 4) & (blink_enabled ? 0x07 : 0x0F));
  if (depth == ColourDepth::eight) {
    // Bright foregrounds become bold; bright backgrounds are out of reach.
    style.bold = foreground >= 8;
    foreground &= 7;
    background &= 7;
  }
  style.foreground = foreground;
  style.background = background;
  return style;
}

}  // namespace lorvane::platform
