#pragma once
// File inspection: whether the start of a text file holds form feeds and tabs, whether all its
// lines are indented and by how much at least, and how long its longest line is. Printing
// without the common indent takes it from here.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/dos/dos.h"
#include "print/job_host.h"
#include "print/job_state.h"
#include "text/text_encoding.h"
#include "ui/settings_record.h"

namespace lorvane::print {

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
// line are never measured. Lines are measured in columns, as printing counts them in the
// (resolved) encoding.
Inspection inspect_bytes(std::span<const std::uint8_t> bytes,
                         TextEncoding encoding = TextEncoding::cp437);

// Inspects the first bytes of a file (only the first inspect_bytes_max are looked at) in the
// resolved `encoding`, as inspect_file_start does: a common indent found is counted as the
// smallest indent itself.
Inspection inspect_start(std::span<const std::uint8_t> bytes, TextEncoding encoding);

// Reads the start of the file at `path` into `area` (at least inspect_bytes_max bytes) and
// inspects it in `encoding` (automatic: told from up to encoding_sample_size bytes that `area`
// has room for); nothing when it cannot be opened or read. A common indent found is counted in
// the result as the smallest indent itself.
std::optional<Inspection> inspect_file_start(platform::Dos& dos, const platform::HostPath& path,
                                             std::span<std::uint8_t> area,
                                             TextEncoding encoding = TextEncoding::automatic);

// The formatter's indent from an inspection (null: none could be made).
void take_indent(JobState& job, const Inspection* result);

}  // namespace lorvane::print
