#pragma once
// The colour screen: the five colours of the settings record picked from a grid of all 256
// text attributes.

#include <cstdint>

namespace lorvane::help {

struct Context;

// A cell of the attribute grid (rows 1-16, columns 60-75).
struct GridPos {
  std::uint8_t row = 1;
  std::uint8_t col = 60;
  friend bool operator==(const GridPos&, const GridPos&) = default;
};

struct ColourState {
  // 1 normal, 2 highlight, 3 mark, 4 today, 5 cursor; kept from one opening to the next.
  std::uint8_t colour_item = 1;
  GridPos grid_pos;       // back on the first cell at every opening
  GridPos prev_grid_pos;  // where the markers beside the grid stand
};

// Runs the colour screen until Esc or the right button; Enter stores the attribute under the
// grid cursor at once. Sets refresh_request so that the file screen is rebuilt in the new colours.
void colour_setup(Context& program);

}  // namespace lorvane::help
