#pragma once
// The engine inside a print job (print/job.h): the items its host names, each as often as asked,
// with the header box, the single-sheet pauses and the closing form feed. The job talks to the
// user only through its host (print/job_host.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "print/dates.h"
#include "print/format_state.h"
#include "print/job_host.h"
#include "print/job_state.h"
#include "print/output_buffer.h"
#include "ui/settings_record.h"

namespace lorvane::print {

// The file is read this much at a time and formatted block by block; the inspection uses the
// same area.
inline constexpr std::size_t read_size = 256 * 1024;

// Writes printed bytes through an open DOS handle. Small writes are gathered and written in
// larger pieces; a piece that cannot be written stays held and makes the write that found it
// fail, so that it is written again (or given up) like any failed write.
class DosPort : public OutputPort {
 public:
  static constexpr std::size_t capacity = 256 * 1024;

  std::size_t write(std::span<const std::uint8_t> bytes) override;
  // Writes what is held; false when some of it could not be written (it stays held).
  bool flush() override;
  // Forgets what is held (the job gave up) and the handle.
  void detach();

  platform::Dos* dos = nullptr;
  platform::DosHandle handle = 0;

 private:
  std::size_t write_through(std::span<const std::uint8_t> bytes);

  std::vector<std::uint8_t> held_;
};

struct PrintState {
  FormatState format;
  JobState job;
  OutputBuffer out;
  std::vector<std::uint8_t> input = std::vector<std::uint8_t>(read_size);

  bool redirect_mode = false;
  DosPort port;
  // The Linux path of the file the output is written to, so that the job never reads it.
  std::string output_path;
  std::optional<platform::DosHandle> input_handle;
  DateTimeFields dates;
};

struct JobServices;

// What a job runs with: its state, the settings, the files and the clock, and its host.
struct JobContext {
  PrintState& state;
  const SettingsRecord& settings;
  const JobServices& services;
  JobHost& host;
};

// The formatter's per-file fields, fresh for each file and each copy, for the range given.
void reset_for_file(FormatState& f, const std::optional<PageRange>& range);

// The items the host names, each copy in turn, into the open output (job.output; null while
// counting pages); the start and end codes are the caller's. The host that answers the
// formatter is job.host. Answers how many items could not be read.
int print_items(JobContext& job);

void send_start_codes(JobContext& job);
void send_form_feed(JobContext& job);
void send_end_code(JobContext& job);
// Writes what the buffer holds. A write that fails or falls short is put to the host: it may
// have the rest written again or give up (the job then ends, not ready). False when it gave up.
bool write_output(PrintState& s);
// The same for what the port still holds, before the output is closed.
bool drain_output(PrintState& s);

}  // namespace lorvane::print
