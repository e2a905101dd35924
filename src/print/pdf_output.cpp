#include "print/pdf_output.h"

#include <filesystem>
#include <system_error>

#include "print/print_job.h"

namespace lorvane::print {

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
  for (int i = 0; i < 100; ++i) {
    pdf.temp = name + ".part" + (i == 0 ? std::string() : std::to_string(i));
    std::uint8_t attr = 0;
    const platform::DosError found = host ? dos.get_attributes(platform::HostPath{pdf.temp}, attr)
                                          : dos.get_attributes(pdf.temp, attr);
    if (found != platform::dos_error::none) break;
  }
  const platform::DosError error =
      host ? dos.create(platform::HostPath{pdf.temp}, 0, handle) : dos.create(pdf.temp, 0, handle);
  if (error == platform::dos_error::none) pdf.file = name;
  return error;
}

void print_as_pdf(PrintState& s, const SettingsRecord& settings, platform::PaperSize paper,
                  PdfOutput& pdf) {
  const platform::pdf::PaperSize sheet = paper.known()
                                             ? platform::pdf::PaperSize{paper.width, paper.height}
                                             : platform::pdf::locale_paper();
  pdf.port.emplace(s.port, sheet, page_printer_setup(settings, TextEncoding::utf8));
  s.job.output = &*pdf.port;
  s.job.output_kind = OutputKind::characters;
}

namespace {

bool replace_file(platform::Dos& dos, const PdfOutput& pdf) {
  std::string from = pdf.temp;
  std::string to = pdf.file;
  if (!pdf.host && (dos.host_path(pdf.temp, from) != platform::dos_error::none ||
                    dos.host_path(pdf.file, to) != platform::dos_error::none)) {
    return false;
  }
  std::error_code error;
  std::filesystem::rename(from, to, error);
  return !error;
}

}  // namespace

bool settle_pdf_file(platform::Dos& dos, PdfOutput& pdf, bool whole) {
  pdf.port.reset();
  if (pdf.file.empty()) return true;
  const bool kept = whole && replace_file(dos, pdf);
  if (!kept) {
    if (pdf.host) {
      dos.delete_file(platform::HostPath{pdf.temp});
    } else {
      dos.delete_file(pdf.temp);
    }
  }
  return kept || !whole;
}

}  // namespace lorvane::print
