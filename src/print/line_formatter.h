#pragma once
// The line formatter: turns the bytes of a text file, one input block at a time, into printer
// output (margins, line numbers, tabs, filter, box translation, word wrap, joined lines, print
// modes, pages, page ranges), and writes it to the job's port as its lines are done.

#include <cstddef>
#include <cstdint>
#include <span>

#include "print/format_state.h"
#include "print/job_host.h"
#include "print/job_state.h"
#include "print/output_buffer.h"
#include "ui/settings_record.h"

namespace lorvane::print {

// The formatter's unit of work and of writing: a longer span is formatted as blocks of this size.
inline constexpr std::size_t block_size = 2560;

struct FormatContext {
  const SettingsRecord& settings;
  FormatState& state;
  JobState& job;
  OutputBuffer& out;
};

// Formats the block into the output buffer after whatever the buffer holds, and writes it
// (unless skipping, previewing or stopped at a sheet pause), all but the current line's
// characters: a wrap may still cut them, or a line end trim them, so the bytes printed are the
// same wherever blocks end. On return the results are in abort_state, range_done and the job's
// write-error flags. A longer span is taken as several blocks.
void format_block(FormatContext& context, std::span<const std::uint8_t> block);

// After the file's last block (or when it stops early): writes its last line as it stands and
// drops a margin and number that no character claimed; the buffer is then empty. line_open
// tells whether that line had characters, so that the next file begins on a line of its own.
void finish_file(FormatContext& context);

// Writes what the buffer holds in one write (nothing during a preview) and empties it;
// output_error becomes 1 when the write fails or falls short, else 0.
void flush_output(OutputBuffer& out, JobState& job, const FormatState& state);

// The most bytes a file of `length` bytes can make format_block and finish_file write with these
// settings.
std::size_t format_output_bound(const SettingsRecord& settings, std::size_t length);

// The look for the user's wish to stop, every 1024 bytes (after every byte while input comes in):
// leaves the host's answer in abort_state, 0 when nothing came. True when input was read.
bool check_abort(FormatState& state, const JobState& job);

// A write failed: true when the host has it written again (abort_state 0), false when it gives
// up (abort_state 1).
bool write_failed_prompt(FormatState& state, const JobState& job);

// Single-sheet feed: writes out what the port holds, counts the sheet (from the file's second
// on) and asks the host for it; false when refused.
bool ask_for_sheet(JobState& job);

}  // namespace lorvane::print
