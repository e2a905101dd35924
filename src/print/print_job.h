#pragma once
// The print job: which files are printed, how often and in which order, the start and end
// codes, the header box, the status window with its progress bar, the single-sheet pauses, the
// closing form feed, and the reports of what went wrong. The redirect and the page preview run
// the same job with another output.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "browser/file_list.h"
#include "platform/dos/dos.h"
#include "print/dates.h"
#include "print/format_state.h"
#include "print/job_state.h"
#include "print/output_buffer.h"

namespace lorvane {
struct Program;
}

namespace lorvane::print {

// The file is read this much at a time and formatted block by block; the inspection uses the
// same area.
inline constexpr std::size_t read_size = 64 * 1024;

// Writes printed bytes through an open DOS handle. Small writes are gathered and written in
// larger pieces; a piece that cannot be written stays held and makes the write that found it
// fail, so that it is written again (or given up) like any failed write.
class DosPort : public OutputPort {
 public:
  static constexpr std::size_t capacity = 64 * 1024;

  std::size_t write(std::span<const std::uint8_t> bytes) override;
  // Writes what is held; false when some of it could not be written (it stays held).
  bool flush();
  // Forgets what is held (the job gave up) and the handle.
  void detach();

  platform::Dos* dos = nullptr;
  platform::DosHandle handle = 0;

 private:
  std::size_t write_through(std::span<const std::uint8_t> bytes);

  std::vector<std::uint8_t> held_;
};

// The bar on row 3 of the status window: 74 steps over the file's size.
struct ProgressBar {
  static constexpr int steps = 74;

  // A new file: the unit is its size over the steps (at least 1).
  void start(std::uint64_t file_size);
  // The bytes of one more block; true when the length changed.
  bool advance(std::uint64_t bytes);

  std::uint64_t unit = 1;
  std::uint64_t count = 0;
  int length = 1;
  bool drawn = false;  // the empty bar stands on the screen for this file
};

struct PrintState {
  FormatState format;
  JobState job;
  OutputBuffer out;
  std::vector<std::uint8_t> input = std::vector<std::uint8_t>(read_size);

  std::int16_t job_copies = 0;  // copies still to print of the current file
  bool single_file_job = false;
  bool tagged_found = false;
  browser::SlotPosition resume_slot;  // where the search for the next tagged entry goes on
  browser::SlotPosition screen_slot;  // the file-screen cursor when the job started
  bool redirect_mode = false;
  // The file being printed: the name under the cursor or the one typed at the confirmation.
  std::string file_name;

  DosPort port;
  std::optional<platform::DosHandle> output_handle;
  std::string output_file;  // the named file the output is appended to, if any
  std::optional<platform::DosHandle> input_handle;
  ProgressBar progress;
  DateTimeFields dates;
};

// The main loop's print: opens the output device, runs the job, sends the end code, closes
// everything and reports a printer that is not ready. With print_range_request set (Ctrl-P) it
// prints the file under the cursor with a page range.
void run_print(Program& p);
// The job over the tagged entries (or the file under the cursor) into the open output.
void print_job(Program& p);

void send_start_codes(Program& p);
void send_form_feed(Program& p);
void send_end_code(Program& p);
// Writes what the buffer holds. A write that fails or falls short is reported with the print
// error prompt: C writes the rest again, Esc gives up (the job then ends, not ready). False
// when it gave up.
bool write_output(Program& p);
// The same for what the port still holds, before the output is closed.
bool drain_output(Program& p);

// The box around the name under the cursor: Enter or the left button prints it, Esc or the
// right button cancels, any other key starts the entry of another name. False on cancel.
bool confirm_print_file(Program& p);
// Start and last page of a Ctrl-P print; false when Esc cancelled.
bool ask_page_range(Program& p);
// Asks for the next sheet; false on Esc (abort_state is then 4).
bool single_sheet_pause(Program& p);
// The progress bar after a block of `bytes` (the first call of a file draws the empty bar).
void draw_progress_bar(Program& p, std::uint64_t bytes);

// Closes the job's input and output handles that are still open.
void close_job_handles(Program& p);

}  // namespace lorvane::print
