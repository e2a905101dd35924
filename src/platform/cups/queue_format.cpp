#include "platform/cups/queue_format.h"

#include <cups/cups.h>
#include <cups/pwg.h>

#include <algorithm>
#include <array>
#include <cctype>

namespace lorvane::platform {

namespace {

constexpr std::string_view raw_format = "application/vnd.cups-raw";
constexpr std::string_view pdf_format = "application/pdf";
// What CUPS calls a queue that has no driver: the bytes go to the device as they are.
constexpr std::string_view no_driver = "local raw printer";

// Words of a driver's name that stand for a printer language in which plain text prints as
// itself and the printer's control strings work: PCL up to 5, ESC/P and the dot-matrix sets,
// text-only printers. Checked after the words below have ruled a name out.
constexpr std::array<std::string_view, 9> text_languages = {
    "pcl",        "esc/p",     "9-pin",     "24-pin",    "dot matrix",
    "dot-matrix", "text-only", "text only", "proprinter"};
// Names that mention such a language for a printer that does not read text: PCL 6 (XL) and
// PCLm are page languages, ESC/P-R is raster for inkjets.
constexpr std::array<std::string_view, 6> page_languages = {"pcl 6", "pcl6", "pcl-xl",
                                                            "pclxl", "pclm", "esc/p-r"};

std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

bool lists(const QueueDescription& queue, std::string_view format) {
  return std::any_of(queue.formats.begin(), queue.formats.end(),
                     [format](const std::string& f) { return lower(f) == format; });
}

bool mentions_any(const std::string& name, const auto& words) {
  return std::any_of(words.begin(), words.end(), [&name](std::string_view word) {
    return name.find(word) != std::string::npos;
  });
}

}  // namespace

// The scheduler lists nearly every format for nearly every queue (its filters convert them),
// so the lists decide only where they leave no choice; the driver's name says what the printer
// itself reads. In order:
// 1. PDF is not taken at all (a text-only driver): raw. Raw is not taken at all: PDF.
// 2. No driver: raw. Whoever set the queue up so sends bytes to a printer that reads them.
// 3. A fax queue or a class of printers (whose members may differ): PDF.
// 4. A driver for a printer language that prints text and escape codes (PCL 3-5, ESC/P and the
//    9- and 24-pin sets, text-only): raw.
// 5. Everything else (driverless and IPP Everywhere queues, PDF and PostScript printers, raster
//    drivers for inkjets, a PDF writer): PDF, which CUPS renders for any of them, where raw
//    text and escape codes would print nothing or garbage.
QueueFormat queue_format(const QueueDescription& queue) {
  if (queue.formats_known) {
    if (!lists(queue, pdf_format)) return QueueFormat::raw;
    if (!lists(queue, raw_format)) return QueueFormat::pdf;
  }
  const std::string model = lower(queue.make_and_model);
  if (model == no_driver) return QueueFormat::raw;
  if ((queue.type & CUPS_PRINTER_FAX) != 0 || (queue.type & CUPS_PRINTER_CLASS) != 0) {
    return QueueFormat::pdf;
  }
  if (!mentions_any(model, page_languages) && mentions_any(model, text_languages)) {
    return QueueFormat::raw;
  }
  return QueueFormat::pdf;
}

PaperSize media_paper(std::string_view media) {
  const std::string keyword(media);
  // A PWG name, else a PPD or an older IPP one.
  for (pwg_media_t* (*look_up)(const char*) : {pwgMediaForPWG, pwgMediaForPPD, pwgMediaForLegacy}) {
    const pwg_media_t* const size = look_up(keyword.c_str());
    if (size != nullptr && size->width > 0 && size->length > 0) {
      // Hundredths of millimetres.
      constexpr double points_per_unit = 72.0 / 2540.0;
      return {size->width * points_per_unit, size->length * points_per_unit};
    }
  }
  return {};
}

}  // namespace lorvane::platform
