#pragma once
// A job printed as PDF: the page printer between the job and its output, and, for a file, the
// PDF made beside the file named, which takes its place only when the whole job went well, so a
// failed job never leaves half a PDF nor loses the file that was there.

#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "print/pdf_port.h"

namespace lorvane::print {

struct PrintState;

struct PdfOutput {
  std::optional<PdfPort> port;
  std::string file;    // the .pdf file named; empty when no file is made
  std::string temp;    // the Linux path of the file the PDF is made in
  std::string target;  // the Linux path of the file named
  bool host = false;   // file is a host path rather than a DOS name
  // Why the file could not be made, in words, when that is its directory's doing (the file
  // named is there and could be written): empty otherwise.
  std::string failure;
};

// A file name that asks for PDF: it ends in .pdf, in any case.
bool is_pdf_name(std::string_view name);

// Creates the file the PDF is made in, beside `name` (a host path when `host`), under a name no
// file had, with the mode of the file it is to replace (`Dos::create_beside`).
platform::DosError create_pdf_file(platform::Dos& dos, const std::string& name, bool host,
                                   PdfOutput& pdf, platform::DosHandle& handle);

// The job's bytes go through the page printer onto `paper` (the locale's when unknown) and the PDF
// on through the job's port. The job prints its characters in UTF-8 for it, whatever the
// file's encoding.
void print_as_pdf(PrintState& s, const SettingsRecord& settings, platform::PaperSize paper,
                  PdfOutput& pdf);

// After the output is closed: the PDF's file takes the named file's place when `whole`, else it
// is removed. False when the PDF was to be kept and could not be.
bool settle_pdf_file(platform::Dos& dos, PdfOutput& pdf, bool whole);

}  // namespace lorvane::print
