#pragma once
// A port that prints the job's bytes as PDF: the page printer lays the bytes out on sheets as
// the chosen printer would, and the PDF made of them goes on through another port. The job
// writes through it as through any port.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/pdf/pdf_document.h"
#include "print/output_buffer.h"
#include "print/page_printer.h"
#include "ui/settings_record.h"

namespace lorvane::print {

// The page printer as the settings set it up: the page length, the control language of the
// codes installed (the printer key's when they do not tell) and the form feed code.
// Continuous paper (page length 0) is cut into sheets of `paper`'s length.
PagePrinterSetup page_printer_setup(const SettingsRecord& settings, TextEncoding encoding,
                                    platform::pdf::PaperSize paper);

// A port that lays the job out as the page printer does and only counts the sheets: the page
// count of a job is the sheets its PDF, or its printer, takes.
class SheetCounter : public OutputPort {
 public:
  explicit SheetCounter(PagePrinterSetup setup) : printer_(sink_, std::move(setup)) {}
  std::size_t write(std::span<const std::uint8_t> bytes) override {
    printer_.feed(bytes);
    return bytes.size();
  }
  std::uint64_t finish() {
    printer_.finish();
    return printer_.pages();
  }

 private:
  class Nothing : public PageSink {
    void begin_page(int, double) override {}
    void text(const TextRun&) override {}
    void end_page() override {}
  };
  Nothing sink_;
  PagePrinter printer_;
};

class PdfPort : public OutputPort {
 public:
  PdfPort(OutputPort& out, platform::pdf::PaperSize paper, PagePrinterSetup setup);
  ~PdfPort() override;

  // Takes all the bytes, or none once the PDF could not be written on.
  std::size_t write(std::span<const std::uint8_t> bytes) override;
  bool flush() override;
  // A file of the job begins: a bookmark to its first sheet, and its name in the title unless
  // the job has a title of its own.
  void start_file(const std::string& name);
  void set_title(std::string title) { title_ = std::move(title); }
  // The end of the job: the last sheet and the rest of the PDF are written on and flushed.
  // False when any of the PDF could not be written.
  bool finish();

  std::uint64_t pages() const { return printer_.pages(); }

 private:
  class Sheets : public PageSink {
   public:
    explicit Sheets(platform::pdf::PdfDocument& document) : document_(document) {}
    void begin_page(int lines, double width) override { document_.begin_page(lines, width); }
    void text(const TextRun& run) override;
    void end_page() override { document_.end_page(); }

   private:
    platform::pdf::PdfDocument& document_;
  };

  OutputPort& out_;
  bool write_failed_ = false;
  std::string title_;
  std::string names_;  // the files' names, for a title
  platform::pdf::PdfDocument document_;
  Sheets sheets_;
  PagePrinter printer_;
};

}  // namespace lorvane::print
