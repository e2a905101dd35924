/*
 * Decides from a file name whether the job becomes a PDF, creates the file the PDF is written into
 * beside the named file, and puts a PdfPort in front of the job's port. create_pdf_file fills the
 * PdfOutput's names and paths first, and print_as_pdf then points the job's output at the port it
 * places in the PdfOutput. Once the output is closed, settle_pdf_file destroys that port and
 * either moves the made file over the named one or deletes it.
 */
#include "print/pdf_output.h"

#include "print/print_job.h"

namespace lorvane::print {

// Only the last four characters are compared, with ASCII lower case raised: "report.Pdf" gives
// ".PDF" and passes, while a name shorter than four characters never does.
bool is_pdf_name(std::string_view name) {
  if (name.size() < 4) return false;
  std::string end(name.substr(name.size() - 4));
  for (char& c : end) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return end == ".PDF";
}

platform::DosError create_pdf_file(platform::Dos& dos, const std::string& name, bool host,
                                   PdfOutput& pdf, platform::DosHandle& handle) {
  pdf.host = host;
  pdf.failure.clear();
  std::string target = name;
  // A DOS name is turned into its host path, which becomes the target to replace; a host name is
  // its own target.
  platform::DosError error = host ? platform::dos_error::none : dos.host_path(name, target);
  platform::HostPath made;
  if (error == platform::dos_error::none) {
    error = host ? dos.create_beside(platform::HostPath{name}, made, handle)
                 : dos.create_beside(name, made, handle);
  }
  if (error == platform::dos_error::none) {
    pdf.file = name;
    pdf.temp = made.path;
    pdf.target = target;
    return error;
  }
  // A file that could be written but not replaced: the directory takes no new file beside it.
  std::uint8_t attr = 0;
  // A failure text is set only when the named file exists with none of the read-only, directory or
  // system attributes and the error is one of the three below; any other case leaves it empty.
  const bool writable_file =
      (host ? dos.get_attributes(platform::HostPath{name}, attr)
            : dos.get_attributes(name, attr)) == platform::dos_error::none &&
      (attr & (platform::dos_attr::read_only | platform::dos_attr::directory |
               platform::dos_attr::system)) == 0;
  const char* why = error == platform::dos_error::access_denied     ? "permission denied"
                    : error == platform::dos_error::write_protected ? "read-only file system"
                    : error == platform::dos_error::disk_full       ? "no room"
                                                                    : nullptr;
  if (writable_file && why != nullptr) {
    pdf.failure =
        std::string("cannot be replaced: no new file can be made in its directory (") + why + ")";
  }
  return error;
}

void print_as_pdf(PrintState& s, const SettingsRecord& settings, platform::PaperSize paper,
                  PdfOutput& pdf) {
  const platform::pdf::PaperSize sheet = paper.known()
                                             ? platform::pdf::PaperSize{paper.width, paper.height}
                                             : platform::pdf::locale_paper();
  // The job's output is pointed into this optional, so it stays usable only until settle_pdf_file
  // resets the port.
  pdf.port.emplace(s.port, sheet, page_printer_setup(settings, TextEncoding::utf8, sheet));
  s.job.output = &*pdf.port;
  s.job.output_kind = OutputKind::characters;
}

bool settle_pdf_file(platform::Dos& dos, PdfOutput& pdf, bool whole) {
  // The port is destroyed before the file is moved or deleted; with no file made there is nothing
  // more to do.
  pdf.port.reset();
  if (pdf.file.empty()) return true;
  const bool kept =
      whole && dos.replace_file(platform::HostPath{pdf.temp}, platform::HostPath{pdf.target}) ==
                   platform::dos_error::none;
  if (!kept) dos.delete_file(platform::HostPath{pdf.temp});
  // False only when a whole job's file could not replace the target; a job that was not whole has
  // its file deleted and gives true.
  return kept || !whole;
}

}  // namespace lorvane::print
