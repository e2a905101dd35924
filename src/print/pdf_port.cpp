/*
 * Builds the page printer's setup from the settings and implements the port that turns a job's
 * bytes into a PDF. Bytes written go to the PagePrinter, which hands positioned runs to Sheets,
 * which draws them in the PdfDocument, whose output callback writes each finished piece on to the
 * wrapped port. A failed onward write is remembered in write_failed_, and every later write then
 * takes nothing. finish ejects the last sheet, sets the title and completes the document.
 */
#include "print/pdf_port.h"

#include <algorithm>
#include <utility>

#include "print/code_string.h"

namespace lorvane::print {

PagePrinterSetup page_printer_setup(const SettingsRecord& settings, TextEncoding encoding,
                                    platform::pdf::PaperSize paper) {
  PagePrinterSetup setup;
  setup.page_length = settings.page_length;
  // Whole 12-point lines that fit the paper's height, at least 1: 792 points (11 inches) gives 66,
  // and the 1e-6 keeps a quotient that falls just short of a whole number from losing a line.
  setup.paper_lines = std::max(1, static_cast<int>(paper.height / line_height + 1e-6));
  const std::span<const std::uint8_t> codes[] = {
      printer::code_bytes(settings.code_init),    printer::code_bytes(settings.code_pica),
      printer::code_bytes(settings.code_nlq),     printer::code_bytes(settings.code_compress),
      printer::code_bytes(settings.code_special), printer::code_bytes(settings.code_end),
  };
  // The installed strings vote on the language; the printer key's language wins ties and stands
  // when no string tells.
  setup.controls = control_set_of_codes(codes, control_set_for(settings.installed_printer));
  setup.encoding = encoding;
  // The block is as wide as the widest line the job's margin reaches at the pitch it starts in:
  // at least a pica line's 80 columns, at most a wide carriage's 13.6 inches.
  const double reach = settings.compress_on != 0 ? settings.compress_right_margin / (120.0 / 7)
                                                 : settings.right_margin / 10.0;
  setup.carriage_width = std::clamp(reach, 8.0, 13.6) * points_per_inch;
  const auto form_feed = printer::code_bytes(settings.code_formfeed);
  setup.form_feed.assign(form_feed.begin(), form_feed.end());
  return setup;
}

// Members are built in declaration order, so document_ exists before sheets_ refers to it, and
// sheets_ before printer_ does.
PdfPort::PdfPort(OutputPort& out, platform::pdf::PaperSize paper, PagePrinterSetup setup)
    : out_(out),
      document_(paper,
                [this](std::span<const std::uint8_t> piece) {
                  // The first short or failed write stops all later ones, and returning false
                  // tells the document its output is gone.
                  if (!write_failed_ && out_.write(piece) != piece.size()) write_failed_ = true;
                  return !write_failed_;
                }),
      sheets_(document_),
      printer_(sheets_, std::move(setup)) {}

PdfPort::~PdfPort() = default;

// Only bold, italic and underline are passed on; double width reaches the document through the
// run's wider cell_width.
void PdfPort::Sheets::text(const TextRun& run) {
  document_.draw_text(run.x, run.line, run.cell_width,
                      {run.style.bold, run.style.italic, run.style.underline}, run.text);
}

std::size_t PdfPort::write(std::span<const std::uint8_t> bytes) {
  if (write_failed_ || document_.failed()) return 0;
  printer_.feed(bytes);
  // All bytes count as taken unless an onward write failed while they were being laid out.
  return write_failed_ ? 0 : bytes.size();
}

bool PdfPort::flush() {
  return !write_failed_ && out_.flush();
}

void PdfPort::start_file(const std::string& name) {
  // The bookmark points at the sheet the file's first character will land on.
  document_.add_bookmark(name, printer_.next_sheet());
  // A title is kept short: a long list of names ends in "...".
  constexpr std::size_t title_max = 200;
  // Once the list passes 200 characters nothing more is added; the name that crosses the limit
  // goes in whole, followed by ", ...".
  if (names_.size() > title_max) return;
  if (!names_.empty()) names_ += ", ";
  names_ += name;
  if (names_.size() > title_max) names_ += ", ...";
}

bool PdfPort::finish() {
  printer_.finish();
  // A title set by set_title takes precedence over the list of names.
  document_.set_title(title_.empty() ? names_ : title_);
  const bool written = document_.finish() && !write_failed_;
  // The onward port is flushed even when the document failed, and both must succeed.
  return out_.flush() && written;
}

}  // namespace lorvane::print
