#pragma once
// The lines `lorvane print` writes on standard error: failures, one a file, and the progress
// line while printing.

#include <cstdint>
#include <ostream>
#include <string>

#include "cli/command_line.h"

namespace lorvane::batch {

class Reporter {
 public:
  Reporter(std::ostream& err, bool progress) : err_(err), progress_(progress) {}

  void failure(const std::string& name, const std::string& reason) {
    end_progress();
    // The reason may hold a print server's words.
    err_ << "lorvane: " << cli::printable(name) << ": " << cli::printable(reason) << '\n';
    failed_ = true;
  }
  void progress(const std::string& name, int copy, int copies, std::uint64_t page) {
    if (!progress_) return;
    err_ << "\rprinting " << cli::printable(name);
    if (copies > 1) err_ << " (copy " << copy << " of " << copies << ")";
    err_ << ", page " << page << "   " << std::flush;
    progress_shown_ = true;
  }
  void end_progress() {
    if (progress_shown_) err_ << '\n';
    progress_shown_ = false;
  }
  bool failed() const { return failed_; }

 private:
  std::ostream& err_;
  bool progress_;
  bool progress_shown_ = false;
  bool failed_ = false;
};

}  // namespace lorvane::batch
