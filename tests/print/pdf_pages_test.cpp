// Jobs a user prints as PDF, read back with the PDF tools: the sheets counted (and the same as
// the page count of the job), and the text found in them.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "print/command_output.h"
#include "print/job.h"
#include "printmenu/print_fixture.h"

namespace lorvane::print {
namespace {

using testing::command_output;

bool have_poppler() {
  return std::system(
             "command -v pdftotext >/dev/null 2>&1 && command -v pdfinfo >/dev/null 2>&1") == 0;
}

std::string info_field(std::string info, const std::string& field) {
  info.insert(0, "\n");
  const auto at = info.find("\n" + field + ":");
  if (at == std::string::npos) return {};
  auto from = info.find_first_not_of(' ', at + field.size() + 2);
  return info.substr(from, info.find('\n', from) - from);
}

// Runs of blanks and line ends as one blank, so that a phrase is found however it was laid out.
std::string squeezed(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const bool blank = c == ' ' || c == '\n' || c == '\f' || c == '\r';
    if (blank && (out.empty() || out.back() == ' ')) continue;
    out += blank ? ' ' : c;
  }
  return out;
}

// Whether every word pdftotext finds lies inside the paper, `margin` points from its edges.
bool words_inside(const std::string& pdf, const std::string& info, double margin) {
  double width = 0;
  double height = 0;
  if (std::sscanf(info_field(info, "Page size").c_str(), "%lf x %lf", &width, &height) != 2) {
    return false;
  }
  const std::string boxes = command_output("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
  for (std::size_t at = boxes.find("<word "); at != std::string::npos;
       at = boxes.find("<word ", at + 1)) {
    double x_min = 0;
    double y_min = 0;
    double x_max = 0;
    double y_max = 0;
    if (std::sscanf(boxes.c_str() + at, "<word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"",
                    &x_min, &y_min, &x_max, &y_max) != 4) {
      return false;
    }
    if (x_min < margin - 0.5 || y_min < margin - 0.5 || x_max > width - margin + 0.5 ||
        y_max > height - margin + 0.5) {
      return false;
    }
  }
  return true;
}

using SettingsChange = std::function<void(SettingsRecord&)>;

struct Case {
  const char* what;
  std::vector<std::string> files;
  SettingsChange setup;
  int sheets;
  std::vector<std::string> phrases;  // each found in the text of the PDF
};

class PdfPagesTest : public PrintTest {
 protected:
  void SetUp() override {
    p.settings.header_off = 1;
    p.settings.line_numbers = 0;
  }

  std::vector<PrintItem> items(const std::vector<std::string>& files) {
    std::vector<PrintItem> listed;
    for (std::size_t i = 0; i < files.size(); ++i) {
      const std::string name = "FILE" + std::to_string(i) + ".TXT";
      machine.write_file('C', name, files[i]);
      listed.push_back(
          {machine.drive_root('C') + "/" + name, name, 1, TextEncoding::automatic, {}});
    }
    return listed;
  }

  // The job made into a PDF file; its path.
  std::string print_pdf(const SettingsRecord& settings, const std::vector<PrintItem>& listed,
                        bool redirect, std::string title = {}) {
    const std::string path = machine.drive_root('C') + "/OUT.PDF";
    ListedItems host(listed);
    QuietFormat quiet;
    const QueueDefaults choices;
    const JobResult result = run_job({settings, OutputTarget::linux_file(path), redirect, title},
                                     {machine.dos(), machine, choices}, host, quiet);
    EXPECT_EQ(result.status, JobStatus::done);
    return path;
  }

  std::uint64_t counted(const SettingsRecord& settings, const std::vector<PrintItem>& listed) {
    std::uint64_t pages = 0;
    for (const PrintItem& item : listed) {
      ListedItems host({item});
      QuietFormat quiet;
      const QueueDefaults choices;
      pages += run_job({settings, OutputTarget::none(), false}, {machine.dos(), machine, choices},
                       host, quiet)
                   .pages;
    }
    return pages;
  }

  void check(const Case& c) {
    SettingsRecord settings = p.settings;
    if (c.setup) c.setup(settings);
    const std::vector<PrintItem> listed = items(c.files);
    const std::string pdf = print_pdf(settings, listed, false);
    const std::string info = command_output("pdfinfo '" + pdf + "' 2>/dev/null");
    EXPECT_EQ(info_field(info, "Pages"), std::to_string(c.sheets))
        << c.what << " in mode " << int{settings.print_mode};
    EXPECT_EQ(counted(settings, listed), static_cast<std::uint64_t>(c.sheets))
        << c.what << " in mode " << int{settings.print_mode};
    // Ink 0.4 inch inside the paper's edge; the boxes pdftotext gives are the font's, which
    // reach a little above its tallest ink.
    EXPECT_TRUE(words_inside(pdf, info, 28.8 - 3)) << c.what;
    for (const char* options : {"", "-layout", "-raw"}) {
      const std::string text = squeezed(
          command_output("pdftotext " + std::string(options) + " '" + pdf + "' - 2>/dev/null"));
      for (const std::string& phrase : c.phrases) {
        EXPECT_NE(text.find(phrase), std::string::npos)
            << c.what << " (pdftotext " << options << "): " << phrase << "\n"
            << text.substr(0, 2000);
      }
    }
  }
};

std::string coloured_listing(int names) {
  std::string log;
  for (int i = 0; i < names; ++i) {
    log += "\x1B[01;34mdirectory" + std::to_string(i) + "\x1B[0m  \x1B[32mprogram" +
           std::to_string(i) + "\x1B[0m\n";
  }
  return log;
}

// Words numbered from 1, each `width` characters with its blank.
std::string words(int count, int width) {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string word = "w" + std::to_string(i);
    word.resize(static_cast<std::size_t>(width - 1), 'x');
    text += word + " ";
  }
  return text;
}

std::vector<std::string> word_list(int count, int width) {
  std::vector<std::string> list;
  std::string text = words(count, width);
  for (std::size_t at = 0; at < text.size(); at += static_cast<std::size_t>(width)) {
    list.push_back(text.substr(at, static_cast<std::size_t>(width - 1)));
  }
  return list;
}

TEST_F(PdfPagesTest, NoCharacterIsCutAtThePapersEdge) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const Case cases[] = {
      {"right margin 132",
       {words(26, 5) + "\n"},
       [](SettingsRecord& s) { s.right_margin = 132; },
       1,
       word_list(26, 5)},
      {"no right margin",
       {words(25, 8) + "\n"},
       [](SettingsRecord& s) { s.right_margin = 0; },
       1,
       word_list(25, 8)},
      {"double width past column 40", {"\x0E" + words(12, 5) + "\n"}, {}, 1, word_list(12, 5)},
  };
  for (const Case& c : cases) check(c);
}

// The redirect into a .pdf file gets the printer's pages, its codes and each file on a sheet of
// its own, whatever the redirect setting says for raw files: the same PDF as a print.
TEST_F(PdfPagesTest, ARedirectIntoAPdfGetsThePrintersPages) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  SettingsRecord settings = p.settings;
  settings.redirect_codes_off = 1;
  settings.compress_on = 1;
  settings.compress_right_margin = 132;
  set_code(settings.code_compress, "\x0F");
  const std::vector<PrintItem> listed = items({words(26, 5) + "\n", "second file\n"});
  std::vector<std::string> texts;
  for (const bool redirect : {false, true}) {
    const std::string pdf = print_pdf(settings, listed, redirect);
    EXPECT_EQ(info_field(command_output("pdfinfo '" + pdf + "'"), "Pages"), "2") << redirect;
    texts.push_back(command_output("pdftotext -layout '" + pdf + "' -"));
  }
  EXPECT_EQ(texts[0], texts[1]);
  // Compressed: the 130 columns are one line.
  EXPECT_NE(texts[1].find("w1xx"), std::string::npos);
  EXPECT_EQ(texts[1].find('\n'), texts[1].find("w26x") + 4) << texts[1];
}

std::string numbered_lines(int count) {
  std::string text;
  for (int i = 1; i <= count; ++i) text += "Line number " + std::to_string(i) + "\n";
  return text;
}

// No sheet is left blank at the end, and the page count is the PDF's sheets in every mode.
TEST_F(PdfPagesTest, NoBlankTrailingSheetAndThePageCountIsTheSheets) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  struct Sheets {
    const char* what;
    std::string file;
    SettingsChange setup;
    std::array<int, 4> sheets;  // in each print mode
  };
  const auto no_pagination = [](SettingsRecord& s) {
    s.page_length = 0;
    s.skip_lines = 0;
    s.lines_per_page_printed = 0;
  };
  const auto whole_pages = [](SettingsRecord& s) {
    s.skip_lines = 0;
    s.lines_per_page_printed = 66;
  };
  const Sheets cases[] = {
      {"ends in a form feed", numbered_lines(10) + "\f", {}, {1, 1, 1, 1}},
      {"two pages then a form feed", numbered_lines(70) + "\f", {}, {2, 2, 2, 2}},
      // Modes 1 to 3 end a page after one line fewer, with the form feed before the line end
      // (whose line feed then starts the next sheet one line down).
      {"lines fill the page", numbered_lines(66), whole_pages, {1, 2, 2, 2}},
      {"lines fill two pages", numbered_lines(132), whole_pages, {2, 4, 4, 4}},
      {"58 lines a page", numbered_lines(116), {}, {2, 3, 3, 3}},
      {"no pagination", numbered_lines(200), no_pagination, {4, 4, 4, 4}},
  };
  for (const Sheets& c : cases) {
    for (int mode = 0; mode < 4; ++mode) {
      const auto in_mode = [&](SettingsRecord& s) {
        if (c.setup) c.setup(s);
        s.print_mode = static_cast<std::uint8_t>(mode);
      };
      check(
          {c.what, {c.file}, in_mode, c.sheets[static_cast<std::size_t>(mode)], {"Line number 5"}});
    }
  }
}

// The PDF's title is the files' names (or the job's own title), its creator the program, and
// each file has a bookmark; no name breaks the PDF.
TEST_F(PdfPagesTest, TitleCreatorAndABookmarkForEachFile) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  std::vector<PrintItem> listed = items({"one\n", "two\n", "three\n"});
  listed[0].name = "report (draft).txt";
  listed[1].name = "back\\slash) <odd> %\x82\x01.txt";
  listed[2].name = "caf\xC3\xA9.txt";
  listed.push_back(listed[2]);  // a second copy: no second bookmark
  const std::string pdf = print_pdf(p.settings, listed, false);
  const std::string info = command_output("pdfinfo '" + pdf + "' 2>&1");
  EXPECT_EQ(info_field(info, "Title"),
            "report (draft).txt, back\\slash) <odd> %\xC3\xA9\xEF\xBF\xBD.txt, caf\xC3\xA9.txt")
      << info;
  EXPECT_EQ(info_field(info, "Creator"), "Lorvane");
  EXPECT_EQ(info_field(info, "Pages"), "4");
  EXPECT_EQ(info.find("rror"), std::string::npos) << info;
  const std::string bytes = machine.read_file('C', "OUT.PDF");
  std::size_t bookmarks = 0;
  for (std::size_t at = bytes.find("/Dest"); at != std::string::npos;
       at = bytes.find("/Dest", at + 1)) {
    ++bookmarks;
  }
  EXPECT_EQ(bookmarks, 3u);
  EXPECT_NE(command_output("pdftotext '" + pdf + "' -").find("three"), std::string::npos);

  EXPECT_EQ(info_field(
                command_output("pdfinfo '" + print_pdf(p.settings, listed, false, "Minutes") + "'"),
                "Title"),
            "Minutes");
}

TEST_F(PdfPagesTest, EscapeSequencesAreReadInTheLanguageOfTheCodesInstalled) {
  if (!have_poppler()) GTEST_SKIP() << "poppler-utils is not installed";
  const SettingsChange laser_codes_under_generic = [](SettingsRecord& s) {
    s.installed_printer = '1';
    set_code(s.code_init,
             "\x1B"
             "E\x1B(10U\r");
  };
  const Case cases[] = {
      {"a coloured listing", {coloured_listing(120)}, {}, 2, {"directory0", "program119"}},
      {"a coloured listing, laser printer",
       {coloured_listing(120)},
       [](SettingsRecord& s) { s.installed_printer = 'J'; },
       2,
       {"directory119", "program119"}},
      {"laser codes under another key",
       {"\x1B&k2Sbefore\x1B(s3Bafter\n"},
       laser_codes_under_generic,
       1,
       {"beforeafter"}},
  };
  for (const Case& c : cases) check(c);
}

}  // namespace
}  // namespace lorvane::print
