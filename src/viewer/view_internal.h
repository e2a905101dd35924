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

}  // namespace lorvane::viewer
