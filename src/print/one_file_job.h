#pragma once
// A job of one file printed once, in the encoding chosen for it: what counting pages runs.

#include <cstdint>
#include <string>
#include <utility>

#include "print/job_host.h"
#include "text/text_encoding.h"

namespace lorvane::print {

class OneFileJob : public JobHost {
 public:
  OneFileJob(std::string name, TextEncoding encoding)
      : name_(std::move(name)), encoding_(encoding) {}

  bool next_file(std::string& name, std::int16_t& copies) override {
    if (given_) return false;
    given_ = true;
    name = name_;
    copies = 1;
    return true;
  }
  TextEncoding file_encoding(const std::string&) override { return encoding_; }
  void file_inspected(const std::string&, const Inspection*) override {}
  void output_is_input() override {}
  void file_started(const std::string&, std::uint64_t) override {}
  void job_failed() override {}

 private:
  std::string name_;
  TextEncoding encoding_;
  bool given_ = false;
};

}  // namespace lorvane::print
