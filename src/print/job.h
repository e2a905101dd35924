#pragma once
// One print job: a request in, a typed result out. The screen's print, the redirect into a
// file, the page preview and `lorvane print` all run their jobs through run_job, which owns the
// whole life of a job: the output opened, the start codes, each item and copy, the end code,
// the PDF finished, what is held written out, the output closed and a PDF put in its place.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "print/job_host.h"
#include "print/output.h"
#include "ui/settings_record.h"

namespace lorvane::print {

struct JobRequest {
  const SettingsRecord& settings;
  OutputTarget target;  // Kind::none counts pages only
  // The redirect into a text file: no carriage return closes a file, and the redirect setting
  // keeps the printer's codes out. A redirect into a PDF is printed as any job is.
  bool redirect = false;
  // The job's title (the PDF's, the print queue's); empty: from the files' names.
  std::string title = {};
};

enum class JobStatus : std::uint8_t {
  done,        // every item was printed or counted, or told to the host as unreadable
  cancelled,   // the user stopped the job (Esc, a sheet refused)
  not_opened,  // the output could not be opened; nothing was written
  failed,      // a write, the end of the PDF or the close of the output failed
};

struct JobResult {
  JobStatus status = JobStatus::done;
  platform::DosError open_error = platform::dos_error::none;  // why, when not_opened
  std::string open_failure;  // the same in words, when the error alone does not tell it
  // Counting: the sheets the job takes, laid out as the page printer lays out its PDF (0 when
  // nothing could be read).
  std::uint64_t pages = 0;
  int unreadable = 0;  // items that could not be opened or read
  bool output_is_file = false;

  bool whole() const { return status == JobStatus::done; }
};

// What the engine reads files with and takes the date from, and how it chooses a queue's job
// format and paper.
struct JobServices {
  platform::Dos& files;
  platform::DateClock& clock;
  const QueueChoices& choices;
};

JobResult run_job(const JobRequest& request, const JobServices& services, JobHost& host,
                  FormatHost& format);

// The sheets the item's file takes in each of the four print modes (its range, copies and the
// settings' print mode aside), as a counting job of one item counts them: the file is read once
// and each block formatted four times. Nothing when it cannot be opened or read.
std::optional<std::array<std::uint64_t, 4>> count_pages_by_mode(const JobServices& services,
                                                                const SettingsRecord& settings,
                                                                const PrintItem& item);

// A host that hands out a fixed list of items and hears nothing.
class ListedItems : public JobHost {
 public:
  explicit ListedItems(std::vector<PrintItem> items) : items_(std::move(items)) {}

  std::optional<PrintItem> next_item() override {
    if (next_ >= items_.size()) return std::nullopt;
    return items_[next_++];
  }

 private:
  std::vector<PrintItem> items_;
  std::size_t next_ = 0;
};

}  // namespace lorvane::print
