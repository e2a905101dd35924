#pragma once
// What the print job owns and the line formatter reads and writes: the output port and its
// error flags, the single-sheet counters, the last file inspection, and who answers the
// formatter's questions.

#include <cstddef>
#include <cstdint>

#include "print/job_host.h"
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

  // Answers the formatter's questions; null asks nothing and stops nothing.
  FormatHost* host = nullptr;
};

}  // namespace lorvane::print
