#pragma once
// What the print job owns and the line formatter reads and writes: the output port and its
// error flags, the single-sheet counters, the last file inspection, and the job's hooks.

#include <cstddef>
#include <cstdint>
#include <functional>

#include "print/output_buffer.h"

namespace lorvane::print {

struct JobState {
  OutputPort* output = nullptr;  // the open device or file; null writes nothing
  // 0 = the last write succeeded; 1 = a flush of the buffer failed; 7 = printer not ready.
  std::uint8_t output_error = 0;
  bool write_failed = false;  // a write of the formatter failed; ends the job

  std::uint16_t sheet_count = 1;  // sheets asked for in single-sheet mode, from 1
  bool first_sheet = true;        // the next sheet pause is the file's first

  // From the last file inspection: every measured line indented, and by how much at least.
  bool indent_found = false;
  std::uint16_t min_indent = 0;

  // Where the page number is shown as pages end: the status window, or the preview's row.
  std::uint8_t page_row = 2;
  std::uint8_t page_col = 30;

  // Asks for the next sheet; false when the user pressed Esc (abort_state then 4).
  std::function<bool()> single_sheet_pause;
  // Moves the progress bar on by the bytes of a block.
  std::function<void(std::size_t)> advance_progress;
};

}  // namespace lorvane::print
