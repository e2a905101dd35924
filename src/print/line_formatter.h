#pragma once
// The line formatter: turns the bytes of a text file, one input block at a time, into printer
// output (margins, line numbers, tabs, filter, box translation, word wrap, joined lines, print
// modes, pages, page ranges), and writes it to the job's port as its lines are done.

#include <cstddef>
#include <cstdint>
#include <span>

#include "print/format_state.h"
#include "print/job_state.h"
#include "print/output_buffer.h"
#include "ui/kit.h"

namespace lorvane::print {

// The formatter's unit of work and of writing: a longer span is formatted as blocks of this size.
inline constexpr std::size_t block_size = 2560;

struct FormatContext {
  ui::Kit& kit;  // settings, screen, keyboard and the machine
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

// The keyboard poll after each formatted byte: Esc asks whether to abort (no question during a
// preview). Leaves the answer in abort_state, 0 when no Esc was read. True when a key was read.
bool check_abort(FormatContext& context);

// Shown when writing a block fails: 'C' answers abort_state 0 (write again), Esc 1.
std::uint8_t print_error_prompt(ui::Kit& kit, FormatState& state);

}  // namespace lorvane::print
