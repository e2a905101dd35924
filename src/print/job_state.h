#pragma once
// What the print job owns and the line formatter reads and writes: the output port and its
// error flags, the single-sheet counters, the last file inspection, and who answers the
// formatter's questions.

#include <cstddef>
#include <cstdint>

#include "print/job_host.h"
#include "print/output_buffer.h"
#include "text/text_encoding.h"

namespace lorvane::print {

// What the printer takes: code page 437 bytes (a raw printer or a redirect file; a character
// code page 437 lacks prints as "?"), or the characters themselves in UTF-8 (the page printer).
enum class OutputKind : std::uint8_t { raw, characters };

struct JobState {
  OutputPort* output = nullptr;  // the open device or file; null writes nothing
  // 0 = the last write succeeded; 1 = a flush of the buffer failed; 7 = printer not ready.
  std::uint8_t output_error = 0;
  bool write_failed = false;  // a write of the formatter failed; ends the job

  std::uint64_t sheet_count = 1;  // sheets asked for in single-sheet mode, from 1
  bool first_sheet = true;        // the next sheet pause is the file's first

  // From the last file inspection: every measured line indented, and by how much at least.
  bool indent_found = false;
  std::uint16_t min_indent = 0;

  // The current file's encoding, resolved (never automatic), and what the output is.
  TextEncoding encoding = TextEncoding::cp437;
  OutputKind output_kind = OutputKind::raw;
  TabRule tab_rule = TabRule::classic;  // the current file's

  // Answers the formatter's questions; null asks nothing and stops nothing.
  FormatHost* host = nullptr;
};

}  // namespace lorvane::print
