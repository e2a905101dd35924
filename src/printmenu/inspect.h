#pragma once
// File inspection: whether the start of a text file holds form feeds and tabs, whether all its
// lines are indented and by how much at least, and how long its longest line is.

#include <cstddef>
#include <cstdint>
#include <span>

namespace lorvane {
struct Program;
}

namespace lorvane::printmenu {

// At most this many leading bytes of a file are looked at.
inline constexpr std::size_t inspect_bytes_max = 10240;

struct Inspection {
  bool formfeeds = false;
  bool tabs = false;
  bool indent_found = true;        // no measured line begins with a byte above 0x20
  std::uint16_t min_indent = 999;  // one less than the smallest indent; 1000 when none
  std::uint16_t longest_line = 0;  // one more than the longest line measured
  bool measured = false;           // a line was measured at all
};

// Scans the bytes read (all but the last one). The first line and the indent of the second
// line are never measured.
Inspection inspect_bytes(std::span<const std::uint8_t> bytes);

// The box with the results for the current file: the name under the file-list cursor, or the
// print job's file when `inspect_quiet` is set, in which case the box is not waited on. The
// results go to the print menu state and the formatter's indent to the job state.
void inspect_file(Program& p);

}  // namespace lorvane::printmenu
