#pragma once
// Pieces the viewer's files share.

#include <cstdint>

namespace lorvane {
struct Program;
}

namespace lorvane::viewer {

// Blanks rows 0-23 in attr_normal.
void clear_text_area(Program& p);
// The size of the open file (0 when it cannot be told).
std::uint64_t file_size(Program& p);
// The start of the line (or piece of a long line) that holds the byte at `pos`.
std::uint64_t line_start_at(Program& p, std::uint64_t pos);

// Find: asks for a text (or, unless `ask`, takes the last one) and looks for it from the page
// on. True when it was found: read_pos holds the start of its line and the match is marked.
// Otherwise nothing moved (not found is told; Esc abandons). Either way the text area is
// drawn again whole.
bool find_text(Program& p, bool ask);

}  // namespace lorvane::viewer
