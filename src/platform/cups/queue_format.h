#pragma once
// What a CUPS queue's printer takes, judged from what the queue says of itself, and its default
// sheet.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/devices.h"

namespace lorvane::platform {

// A queue as the scheduler describes it.
struct QueueDescription {
  std::string make_and_model;        // printer-make-and-model
  std::uint32_t type = 0;            // printer-type bits
  std::vector<std::string> formats;  // document-format-supported
  bool formats_known = false;        // the scheduler listed the formats
};

// The queue's printer reads raw jobs (plain text with escape codes) or wants PDF.
QueueFormat queue_format(const QueueDescription& queue);

// A media keyword ("iso_a4_210x297mm", "na_letter_8.5x11in", "A4") as a sheet in points;
// unknown when the keyword names no size.
PaperSize media_paper(std::string_view media);

}  // namespace lorvane::platform
