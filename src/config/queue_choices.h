#pragma once
// The print job's queue choices taken from the text settings file: each queue's job format as
// the user chose it, the paper chosen.

#include "config/text_settings.h"
#include "print/output.h"

namespace lorvane::config {

class SavedQueueChoices final : public print::QueueChoices {
 public:
  explicit SavedQueueChoices(const TextSettings& text) : text_(text) {}
  platform::QueueFormat format(const platform::PrinterQueue& queue) const override {
    return job_format(text_, queue);
  }
  platform::PaperSize paper(const platform::PrinterQueue* queue) const override {
    return job_paper(text_, queue);
  }

 private:
  const TextSettings& text_;
};

}  // namespace lorvane::config
