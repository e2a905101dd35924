#pragma once
// What the print engine asks of whoever runs it. The engine never draws or reads keys: the
// full-screen program answers on the screen, a caller without one answers as it sees fit.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "text/text_encoding.h"

namespace lorvane::print {

struct Inspection;

// Pages first to last, counted from 1 in each copy of a file.
struct PageRange {
  std::uint64_t first = 1;
  std::uint64_t last = std::numeric_limits<std::uint64_t>::max();
  bool operator==(const PageRange&) const = default;
};

// Where a tab takes the line: to the next multiple of 8 columns from the left margin, except
// that from column 7 (mod 8) it gives 9 blanks (`classic`, the screen's rule), or always to the
// next multiple of 8 (`standard`, as expand(1) and pr(1) do).
enum class TabRule : std::uint8_t { classic, standard };

// One file of a job.
struct PrintItem {
  std::string path;  // the file's Linux path, opened exactly as it is
  std::string name;  // as the user knows it: the header box and the status show it
  std::int16_t copies = 1;
  TextEncoding encoding = TextEncoding::automatic;  // automatic: told from its first bytes
  std::optional<PageRange> range;                   // none: every page
  TabRule tabs = TabRule::classic;
  // `name` is a Linux name or path (UTF-8 as it is), not a DOS name: the header shows it as it
  // is, and keeps the end of a long one.
  bool linux_name = false;
};

// The formatter's questions, asked while a file is formatted and written.
class FormatHost {
 public:
  virtual ~FormatHost() = default;
  // A cheap look for input from the user; while there is some the formatter looks after every
  // byte, else every 1024 bytes.
  virtual bool input_waiting() = 0;
  // Reads what the user sent: nothing when nothing came, else the abort code it asks for
  // (abort_code::go_on to carry on). While `counting` pages only, a request to stop stops the
  // file at once, without a question.
  virtual std::optional<std::uint8_t> check_abort(bool counting) = 0;
  // A page ended; `page` is the number of the next one.
  virtual void page_started(std::uint64_t page) = 0;
  // A block of `bytes` input bytes was formatted; `skipping` while pages before the range's
  // first are formatted without output.
  virtual void progress(std::uint64_t bytes, bool skipping) = 0;
  // Single-sheet feed: the next sheet (from 1) goes in; false when the user refused it.
  virtual bool single_sheet_pause(std::uint64_t sheet) = 0;
  // A write failed or fell short: true writes the rest again, false gives up.
  virtual bool write_failed() = 0;
};

// The formatter's host that asks nothing and shows nothing.
class QuietFormat : public FormatHost {
 public:
  bool input_waiting() override { return false; }
  std::optional<std::uint8_t> check_abort(bool) override { return std::nullopt; }
  void page_started(std::uint64_t) override {}
  void progress(std::uint64_t, bool) override {}
  bool single_sheet_pause(std::uint64_t) override { return true; }
  bool write_failed() override { return false; }
};

// The job's questions, asked between files and copies.
class JobHost {
 public:
  virtual ~JobHost() = default;
  // The next file to print; none when the job is done or cancelled.
  virtual std::optional<PrintItem> next_item() = 0;
  // Makes a file that lasts only while the job runs (a PDF made beside the file it is to
  // replace): `make` makes it and answers its Linux path (empty when it could not). A host may
  // hold signals back meanwhile, so that no signal leaves the file behind.
  virtual void make_job_file(const std::function<std::string()>& make) { make(); }
  // The output is open and the job begins.
  virtual void output_opened() {}
  // The look at the file before it is printed without its common indent: null when it could
  // not be read.
  virtual void file_inspected(const PrintItem& /*item*/, const Inspection* /*result*/) {}
  // The output is the file to be read; the job ends.
  virtual void output_is_input(const PrintItem& /*item*/) {}
  // A copy of the file begins (not while counting pages).
  virtual void file_started(const PrintItem& /*item*/, std::uint64_t /*size*/) {}
  // The file could not be opened or read; the job goes on with the next item.
  virtual void file_unreadable(const PrintItem& /*item*/) {}
  // A write was given up or a sheet refused; the job ends.
  virtual void job_failed() {}
};

}  // namespace lorvane::print
