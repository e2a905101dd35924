// The page printer's PDF read back with the PDF tools: its text page by page, its page count
// against the page-count preview, one page's look, and the redirect into a .pdf file.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "print/pdf_port.h"
#include "print/text_encoding.h"
#include "printmenu/output_device.h"
#include "printmenu/page_preview.h"
#include "printmenu/print_fixture.h"
#include "shell/program.h"

namespace lorvane::print {
namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    out.append(buffer.data(), got);
  pclose(pipe);
  return out;
}

bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

#define NEED_POPPLER()                                                               \
  if (!have("pdftotext") || !have("pdfinfo") || !have("pdftoppm")) {                 \
    GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo, pdftoppm) is not installed"; \
  }

int pdf_pages(const std::string& path) {
  const std::string info = run("pdfinfo '" + path + "' 2>/dev/null");
  const auto at = info.find("Pages:");
  return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Lines with their ends trimmed, blank ones left out: the PDF tools keep the layout across
// but not every empty line.
// The PDF tools also start each page's text at its leftmost character.
std::vector<std::string> text_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t indent = std::string::npos;
  for (std::string line : split_lines(text)) {
    std::erase(line, '\f');
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    if (line.empty()) continue;
    indent = std::min(indent, line.find_first_not_of(' '));
    lines.push_back(line);
  }
  for (std::string& line : lines) line.erase(0, indent);
  return lines;
}

std::string utf8(char32_t ch) {
  std::uint8_t out[4];
  const std::size_t length = encode_utf8(ch, out);
  return {reinterpret_cast<const char*>(out), length};
}

// The pages of plain printer bytes as text: a form feed or the page's last line ends a page.
std::vector<std::string> pages_of(const std::string& bytes, int page_length) {
  std::vector<std::string> pages(1);
  std::string line;
  int lines = 0;
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == '\n' || byte == '\f') {
      pages.back() += line + "\n";
      line.clear();
      if (byte == '\f' || ++lines == page_length) {
        pages.emplace_back();
        lines = 0;
      }
    } else if (byte == '\r') {
      pages.back() += line + "\n";  // text after a return starts over, here on a line of its own
      line.clear();
    } else {
      line += utf8(cp437_char(byte));
    }
  }
  pages.back() += line;
  while (!pages.empty() && text_lines(pages.back()).empty()) pages.pop_back();
  return pages;
}

// A text with the program's own header box and line numbers, and a box drawn in it.
std::string corpus() {
  std::string text;
  for (int i = 1; i <= 130; ++i) {
    if (i % 40 == 1) {
      text += "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xBB\n";
      text += "\xBA Caf\x82  \xB3 \xBA 1 \xBA\n";
      text += "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xBC\n";
    }
    text += "Line " + std::to_string(i) + " of the corpus, with some words after it\n";
  }
  return text;
}

class PdfOutputTest : public PrintTest {
 protected:
  void SetUp() override {
    show_files({{"CORPUS.TXT", corpus()}});
    p.settings.header_off = 0;
    p.settings.line_numbers = 1;
    p.settings.redirect_codes_off = 1;
  }
  std::string path(const std::string& name) const { return machine.drive_root('C') + "/" + name; }
  void redirect(const std::string& name) {
    put_cursor(5, 1);
    machine.type(name + "\r");
    if (machine.file_exists('C', name)) machine.type("y");
    printmenu::redirect_to_file(p);
  }
};

TEST_F(PdfOutputTest, EveryPagesTextIsThePagesTextInTheJobsBytes) {
  NEED_POPPLER();
  redirect("OUT.TXT");
  redirect("OUT.PDF");
  const std::vector<std::string> pages =
      pages_of(machine.read_file('C', "OUT.TXT"), p.settings.page_length);
  ASSERT_GT(pages.size(), 2u);
  // Columns from the place of each character, at the pitch the sheet was drawn at.
  const double pitch =
      7.2 * platform::pdf::block_scale(platform::pdf::locale_paper(), p.settings.page_length);
  ASSERT_EQ(pdf_pages(path("OUT.PDF")), static_cast<int>(pages.size()));
  for (std::size_t i = 0; i < pages.size(); ++i) {
    const std::string page = std::to_string(i + 1);
    const std::string text = run("pdftotext -fixed " + std::to_string(pitch) + " -f " + page +
                                 " -l " + page + " '" + path("OUT.PDF") + "' -");
    EXPECT_EQ(text_lines(text), text_lines(pages[i])) << "page " << page;
  }
}

TEST_F(PdfOutputTest, PageCountIsThePreviewsInEveryMode) {
  NEED_POPPLER();
  show_files({{"CORPUS.TXT", corpus() + "\f" + corpus()}});
  browser::read_screen_name(p);
  start([&] { printmenu::preview_pages(p); });
  std::array<int, 4> counts{};
  for (int mode = 0; mode < 4; ++mode)
    counts[mode] = std::atoi(machine.text(18 + mode, 45, 5).c_str());
  machine.press("Enter");
  finish();
  for (int mode = 0; mode < 4; ++mode) {
    p.settings.print_mode = static_cast<std::uint8_t>(mode);
    redirect("OUT.PDF");
    EXPECT_EQ(pdf_pages(path("OUT.PDF")), counts[mode]) << "mode " << mode;
  }
}

}  // namespace
}  // namespace lorvane::print
