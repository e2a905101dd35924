#pragma once
// What the print engine asks of whoever runs it. The engine never draws or reads keys: the
// full-screen program answers on the screen, a caller without one answers as it sees fit.

#include <cstdint>
#include <optional>
#include <string>

#include "text/text_encoding.h"

namespace lorvane::print {

struct Inspection;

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
  virtual void page_started(std::uint16_t page) = 0;
  // A block of `bytes` input bytes was formatted; `skipping` while pages before the range's
  // first are formatted without output.
  virtual void progress(std::uint64_t bytes, bool skipping) = 0;
  // Single-sheet feed: the next sheet (from 1) goes in; false when the user refused it.
  virtual bool single_sheet_pause(std::uint16_t sheet) = 0;
  // A write failed or fell short: true writes the rest again, false gives up.
  virtual bool write_failed() = 0;
};

// The job's questions, asked between files and copies.
class JobHost {
 public:
  virtual ~JobHost() = default;
  // The next file to print and how many copies of it; false when the job is done or
  // cancelled.
  virtual bool next_file(std::string& name, std::int16_t& copies) = 0;
  // The name the header box shows for the file.
  virtual std::string header_name(const std::string& name) { return name; }
  // The encoding chosen for the file; automatic lets the job tell from the file's first bytes.
  virtual TextEncoding file_encoding(const std::string& /*name*/) {
    return TextEncoding::automatic;
  }
  // The look at the file before it is printed without its common indent: null when it could
  // not be read.
  virtual void file_inspected(const std::string& name, const Inspection* result) = 0;
  // The output would be appended to the file being read; the job ends.
  virtual void output_is_input() = 0;
  // A copy of the file begins (not while counting pages).
  virtual void file_started(const std::string& name, std::uint64_t size) = 0;
  // The file could not be opened or read, a write was given up or a sheet refused; the job
  // ends.
  virtual void job_failed() = 0;
};

}  // namespace lorvane::print
