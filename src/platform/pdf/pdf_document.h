#pragma once
// A PDF made of sheets of monospaced text: each character drawn in its own cell, its glyph
// stretched to the cell's width so that line-drawing characters join across cells and lines.
// The PDF is handed out in pieces as it is made, so it can go to a file or down a pipe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lorvane::platform::pdf {

// Paper in points.
struct PaperSize {
  double width = 0;
  double height = 0;
};
inline constexpr PaperSize paper_a4{595.276, 841.89};
inline constexpr PaperSize paper_letter{612, 792};

// The paper the user's locale prints on (LC_PAPER), else Letter.
PaperSize locale_paper();

struct CellStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
};

// The sheet's text block: as wide as the carriage (80 columns at 10 to the inch unless the job
// reaches further) and as high as its lines at 6 to the inch, centred on the paper inside a
// margin of 0.4 inch, shrunk when it would not fit.
inline constexpr double block_width = 8 * 72.0;
// How much a block of `lines` lines is shrunk to fit the paper (1 when it fits as it is).
double block_scale(PaperSize paper, int lines, double width = block_width);

class PdfDocument {
 public:
  // Takes the next piece of the PDF; false when it could not be written (the PDF then fails).
  using Writer = std::function<bool(std::span<const std::uint8_t>)>;

  PdfDocument(PaperSize paper, Writer writer);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // A new sheet of `lines` lines, its block `width` points wide.
  void begin_page(int lines, double width = block_width);
  // Characters from `x` points of the block's left edge on line `line` (from 0), each in a cell
  // of `cell_width` points.
  void draw_text(double x, int line, double cell_width, CellStyle style, std::u32string_view text);
  void end_page();
  // The document's title, and a bookmark to sheet `page` (from 1; past the last sheet it goes
  // to the last). Any bytes will do: what is not UTF-8 is read as code page 437.
  void set_title(std::string_view title);
  void add_bookmark(std::string_view name, std::uint64_t page);
  // Writes the rest of the PDF (a document without sheets gets one blank sheet). False when
  // anything failed, with the reason in error().
  bool finish();

  bool failed() const;
  const std::string& error() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace lorvane::platform::pdf
