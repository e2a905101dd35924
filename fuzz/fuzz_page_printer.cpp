// Random printer bytes through the page printer under a random control language, encoding, page
// length and form feed code, twice: whole, and cut into random writes. The sheets must be the
// same both times, every run inside a sheet, and no run longer than its bound.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "print/page_printer.h"

namespace {

using namespace lorvane;

// Records each page and run as text, so the whole feed and the cut feed can be compared; aborts on
// any call out of order or out of bounds.
class Recorder : public print::PageSink {
 public:
  void begin_page(int lines, double width) override {
    if (open_ || lines < 1 || width < 72) std::abort();
    open_ = true;
    width_ = width;
    log_ += "[" + std::to_string(lines);
  }
  void text(const print::TextRun& run) override {
    // A run holds 1 to 512 characters; runs of two or more must end within the page width, give or
    // take 1e-6, while a single character may pass it.
    if (!open_ || run.text.empty() || run.text.size() > 512 || run.line < 0 || run.x < 0 ||
        run.cell_width <= 0 ||
        (run.text.size() > 1 && run.x + run.cell_width * run.text.size() > width_ + 1e-6)) {
      std::abort();
    }
    log_ += "|" + std::to_string(run.line) + ":" + std::to_string(run.x) + ":" +
            std::to_string(run.cell_width) + ":" + std::to_string(run.style.bold) +
            std::to_string(run.style.italic) + std::to_string(run.style.underline) + ":";
    // Each character is logged as its number and a comma, so the log stays plain text whatever the
    // code points.
    for (const char32_t ch : run.text) log_ += std::to_string(static_cast<std::uint32_t>(ch)) + ",";
  }
  void end_page() override {
    if (!open_) std::abort();
    open_ = false;
    log_ += "]";
  }
  const std::string& log() const { return log_; }
  bool open() const { return open_; }

 private:
  std::string log_;
  bool open_ = false;
  double width_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  print::PagePrinterSetup setup;
  setup.controls = static_cast<print::ControlSet>(data[0] % 5);
  setup.encoding = data[0] & 0x80 ? print::TextEncoding::utf8 : print::TextEncoding::cp437;
  setup.page_length = data[1] % 100;
  // Zero to two bytes from data[2] on: with data[2] = 5 the code is data[2] and data[3], so
  // data[3] also serves as the cut seed.
  setup.form_feed.assign(data + 2, data + 2 + data[2] % 3);
  const std::uint8_t cut_seed = data[3];
  const std::span<const std::uint8_t> bytes(data + 4, size - 4);

  Recorder whole;
  {
    print::PagePrinter printer(whole, setup);
    printer.feed(bytes);
    printer.finish();
  }
  Recorder pieces;
  {
    print::PagePrinter printer(pieces, setup);
    std::size_t at = 0;
    std::size_t step = cut_seed % 7 + 1;
    while (at < bytes.size()) {
      const std::size_t take = std::min(step, bytes.size() - at);
      printer.feed(bytes.subspan(at, take));
      at += take;
      // Pieces are 1 to 11 bytes: with cut seed 10 the first is 4, then (4*5+10)%11+1 = 9.
      step = (step * 5 + cut_seed) % 11 + 1;
    }
    printer.finish();
  }
  // Every page must be closed in both runs, and both logs must match byte for byte.
  if (whole.open() || pieces.open() || whole.log() != pieces.log()) std::abort();
  return 0;
}
