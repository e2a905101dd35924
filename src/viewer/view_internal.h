#pragma once
// Pieces the viewer's files share.

#include <cstdint>

namespace lorvane::viewer {

struct Context;

// Blanks rows 0-23 in attr_normal.
void clear_text_area(Context& p);
// The size of the open file (0 when it cannot be told).
std::uint64_t file_size(Context& p);
// The start of the line (or piece of a long line) that holds the byte at `pos`.
std::uint64_t line_start_at(Context& p, std::uint64_t pos);

// Find: asks for a text (or, unless `ask`, takes the last one) and looks for it from the page
// on. True when it was found: read_pos holds the start of its line and the match is marked.
// Otherwise nothing moved (not found is told; Esc abandons). Either way the text area is
// drawn again whole.
bool find_text(Context& p, bool ask);

}  // namespace lorvane::viewer
