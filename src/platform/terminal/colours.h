#pragma once
// How a text-mode attribute byte looks on a terminal: CGA colours in the terminal's palette on
// colour terminals, the monochrome adapter's look on terminals without colour.

#include <cstdint>

namespace lorvane::platform {

enum class ColourDepth : std::uint8_t { monochrome, eight, sixteen };

// The terminal colour (ANSI order, 0-15) that shows a CGA colour (0-15). The two orders differ:
// CGA counts blue as 1 and red as 4, ANSI the other way round.
int ansi_colour(int cga_colour);

struct CellStyle {
  int foreground = -1;  // ANSI colour, -1 on a monochrome terminal
  int background = -1;
  bool bold = false;
  bool blink = false;
  bool underline = false;
  bool reverse = false;
  bool hidden = false;  // nothing shows but the background
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

// `blink_enabled`: attribute bit 7 blinks; otherwise it selects a bright background.
CellStyle cell_style(std::uint8_t attr, ColourDepth depth, bool blink_enabled);

}  // namespace lorvane::platform
