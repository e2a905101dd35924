// The page printer's PDF read back with the PDF tools: its text page by page, its page count
// against the page-count preview, one page's look, and the redirect into a .pdf file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/text_settings.h"
#include "platform/dos/dos_test_support.h"
#include "print/command_output.h"
#include "print/pdf_port.h"
#include "printmenu/output_device.h"
#include "printmenu/page_preview.h"
#include "printmenu/print_fixture.h"
#include "printmenu/print_screens.h"
#include "shell/program.h"
#include "text/text_encoding.h"

namespace lorvane::print {
namespace {

using testing::command_output;

bool have(const char* tool) {
  return std::system(("command -v " + std::string(tool) + " >/dev/null 2>&1").c_str()) == 0;
}

#define NEED_POPPLER()                                                               \
  if (!have("pdftotext") || !have("pdfinfo") || !have("pdftoppm")) {                 \
    GTEST_SKIP() << "poppler-utils (pdftotext, pdfinfo, pdftoppm) is not installed"; \
  }

int pdf_pages(const std::string& path) {
  const std::string info = command_output("pdfinfo '" + path + "' 2>/dev/null");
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
  using PrintTest::PrintTest;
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
    const std::string text = command_output("pdftotext -fixed " + std::to_string(pitch) + " -f " +
                                            page + " -l " + page + " '" + path("OUT.PDF") + "' -");
    EXPECT_EQ(text_lines(text), text_lines(pages[i])) << "page " << page;
  }
}

TEST_F(PdfOutputTest, PageCountIsThePreviewsInEveryMode) {
  NEED_POPPLER();
  show_files({{"CORPUS.TXT", corpus() + "\f" + corpus()}});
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

// UTF-8 text printed as PDF keeps its characters: an accent, the euro sign (no code page 437
// byte) and box drawing; a wide character
// (which the font lacks) leaves the rest of its line in place.
TEST_F(PdfOutputTest, Utf8TextReachesThePdfAsCharacters) {
  NEED_POPPLER();
  show_files({{"CORPUS.TXT",
               "Caf\xC3\xA9 au lait \xE2\x82\xAC 3\n\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 box\n"
               "\xE4\xB8\xAD wide\n"}});
  redirect("OUT.PDF");
  const std::string text = command_output("pdftotext -layout '" + path("OUT.PDF") + "' -");
  for (const char* expected : {"Caf\xC3\xA9 au lait \xE2\x82\xAC 3",
                               "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 box", " wide"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
}

// A queue whose jobs go as PDF (as it says, or as chosen for it) gets the job as PDF, whether
// Lpt1 stands for it or its name is typed; a queue that takes raw jobs still gets the bytes.
TEST_F(PdfOutputTest, AQueueThatWantsPdfGetsTheJobAsPdf) {
  const platform::PaperSize a4{595.28, 841.89};
  machine.set_printer_queues(
      {{"office", platform::QueueState::idle, "", 1, platform::QueueFormat::pdf, a4},
       {"laser", platform::QueueState::idle, "", 2, platform::QueueFormat::raw, {}}});
  struct Case {
    std::uint8_t choice;
    std::string typed;
    std::string queue;
    config::QueueChoice kept;
    bool pdf;
  };
  const Case cases[] = {
      {0, "", "office", config::QueueChoice::automatic, true},
      {2, "office", "office", config::QueueChoice::automatic, true},
      {2, "LPT1", "office", config::QueueChoice::automatic, true},
      {2, "laser", "laser", config::QueueChoice::automatic, false},
      {2, "laser", "laser", config::QueueChoice::pdf, true},
      {2, "office", "office", config::QueueChoice::raw, false},
  };
  for (const Case& c : cases) {
    const std::string label = c.queue + " " + c.typed;
    config::set_queue_choice(p.text_settings, c.queue, c.kept);
    printmenu::set_device_choice(p.settings, c.choice);
    printmenu::store_device_name(p.settings, c.typed);
    const int jobs = machine.queue_jobs(c.queue);
    const std::size_t before = machine.queue_output(c.queue).size();
    tag(5, 1);
    printmenu::run_print(p);
    EXPECT_EQ(machine.queue_jobs(c.queue), jobs + 1) << label;
    EXPECT_EQ(machine.queue_job_format(c.queue) == platform::QueueFormat::pdf, c.pdf) << label;
    EXPECT_EQ(machine.queue_output(c.queue).substr(before).starts_with("%PDF-"), c.pdf) << label;
    config::set_queue_choice(p.text_settings, c.queue, config::QueueChoice::automatic);
  }
  EXPECT_EQ(open_handles(), 0u);

  // One that takes no jobs is not ready, with its reason, as a raw one is.
  machine.set_printer_queues({{"closed",
                               platform::QueueState::not_accepting,
                               "Out of paper",
                               1,
                               platform::QueueFormat::pdf,
                               {}}});
  printmenu::set_device_choice(p.settings, 0);
  tag(5, 1);
  start([&] { printmenu::run_print(p); });
  EXPECT_EQ(machine.text(2, 2, 31), " Printer not ready. Press a key");
  EXPECT_EQ(machine.text(2, 34, 12), "Out of paper");
  machine.press("Enter");
  finish();
  EXPECT_EQ(machine.queue_jobs("closed"), 0);
  EXPECT_EQ(open_handles(), 0u);
}

// D: holds 4000 bytes: too few for the corpus's PDF.
class PdfReplaceTest : public PdfOutputTest {
 protected:
  PdfReplaceTest() : PdfOutputTest(limited()) {}
  static platform::TestMachineOptions limited() {
    platform::TestMachineOptions options = browser::machine_options();
    options.byte_limits = {{'D', 4000}};
    return options;
  }
  // The names in a drive's root, so that no file made for a while is left among them.
  std::set<std::string> entries(char drive) const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(machine.drive_root(drive))) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

TEST_F(PdfReplaceTest, APdfReplacesTheFileWholeAndOnlyWhenTheJobWentWell) {
  machine.write_file('C', "OUT.PDF", "old");
  machine.write_file('D', "OUT.PDF", "old");
  redirect("OUT.PDF");
  EXPECT_TRUE(machine.read_file('C', "OUT.PDF").starts_with("%PDF-"));
  EXPECT_TRUE(machine.read_file('C', "OUT.PDF").ends_with("%%EOF\n"));

  // The PDF cannot be written whole: the job ends at the error (Esc), the old file stays.
  put_cursor(5, 1);
  machine.type("D:\\OUT.PDF\ry\x1B\x1B");
  printmenu::redirect_to_file(p);
  EXPECT_EQ(machine.read_file('D', "OUT.PDF"), "old");
  for (const char drive : {'C', 'D'}) {
    EXPECT_FALSE(machine.file_exists(drive, "OUT.PDF.part")) << drive;
  }
  EXPECT_EQ(entries('C'), (std::set<std::string>{"CORPUS.TXT", "OUT.PDF"}));
  EXPECT_EQ(entries('D'), std::set<std::string>{"OUT.PDF"});
  EXPECT_EQ(open_handles(), 0u);
}

// A .pdf file typed as the output device is not appended to: the job's PDF replaces it.
TEST_F(PdfReplaceTest, ADeviceFileNamedPdfIsReplacedWholeAfterTheJob) {
  machine.write_file('C', "OUT.PDF", "old");
  machine.write_file('D', "OUT.PDF", "old");
  printmenu::set_device_choice(p.settings, 2);
  printmenu::store_device_name(p.settings, "OUT.PDF");
  tag(5, 1);
  printmenu::run_print(p);
  EXPECT_TRUE(machine.read_file('C', "OUT.PDF").starts_with("%PDF-"));
  EXPECT_GT(pdf_pages(path("OUT.PDF")), 1);

  printmenu::store_device_name(p.settings, "D:\\OUT.PDF");
  tag(5, 1);
  machine.type("\x1B\x1B ");  // the write error, then " Printer not ready. Press a key"
  printmenu::run_print(p);
  EXPECT_EQ(machine.read_file('D', "OUT.PDF"), "old");
  for (const char drive : {'C', 'D'}) {
    EXPECT_FALSE(machine.file_exists(drive, "OUT.PDF.part")) << drive;
  }
  EXPECT_EQ(entries('C'), (std::set<std::string>{"CORPUS.TXT", "OUT.PDF"}));
  EXPECT_EQ(entries('D'), std::set<std::string>{"OUT.PDF"});
  EXPECT_EQ(open_handles(), 0u);
}

// Another user's links where the PDF used to be made lead nowhere the PDF goes: the file they
// point at stays as it was, and so do they. The file replaced keeps its mode; a new one takes
// the user's umask.
TEST_F(PdfReplaceTest, APdfIsNeverWrittenThroughALinkBesideIt) {
  namespace fs = std::filesystem;
  machine.write_file('C', "VICTIM", "not yours");
  machine.write_file('C', "OUT.PDF", "old");
  fs::permissions(path("OUT.PDF"), fs::perms::owner_read | fs::perms::owner_write);
  std::set<std::string> links;
  for (int i = 0; i < 100; ++i) {
    const std::string name = "OUT.PDF.part" + (i == 0 ? std::string() : std::to_string(i));
    fs::create_symlink(path("VICTIM"), path(name));
    links.insert(name);
  }
  redirect("OUT.PDF");
  EXPECT_EQ(machine.read_file('C', "VICTIM"), "not yours");
  EXPECT_TRUE(machine.read_file('C', "OUT.PDF").starts_with("%PDF-"));
  EXPECT_EQ(fs::status(path("OUT.PDF")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  for (const std::string& name : links) EXPECT_TRUE(fs::is_symlink(path(name))) << name;

  // The device file named in the settings is made the same way.
  printmenu::set_device_choice(p.settings, 2);
  printmenu::store_device_name(p.settings, "NEW.PDF");
  const mode_t saved = ::umask(027);
  tag(5, 1);
  printmenu::run_print(p);
  ::umask(saved);
  EXPECT_EQ(machine.read_file('C', "VICTIM"), "not yours");
  EXPECT_TRUE(machine.read_file('C', "NEW.PDF").starts_with("%PDF-"));
  EXPECT_EQ(fs::status(path("NEW.PDF")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  std::set<std::string> expected = links;
  expected.insert({"CORPUS.TXT", "OUT.PDF", "NEW.PDF", "VICTIM"});
  EXPECT_EQ(entries('C'), expected);
  EXPECT_EQ(open_handles(), 0u);
}

// A file that could be written but whose directory takes no new file is not replaced, and the
// words say why.
TEST_F(PdfReplaceTest, ADirectoryThatTakesNoNewFileIsNamedAsTheCause) {
  machine.write_file('C', "LOCKED/OUT.PDF", "old");
  const std::string locked = machine.drive_root('C') + "/LOCKED";
  if (!platform::testing::lock_directory(locked)) GTEST_SKIP() << "no way to lock a directory here";
  PdfOutput pdf;
  platform::DosHandle handle = 0;
  const platform::DosError error =
      create_pdf_file(p.machine.dos(), "LOCKED\\OUT.PDF", false, pdf, handle);
  platform::testing::unlock_directory(locked);
  EXPECT_EQ(error, platform::dos_error::access_denied);
  EXPECT_EQ(pdf.failure,
            "cannot be replaced: no new file can be made in its directory (permission denied)");
  EXPECT_EQ(machine.read_file('C', "LOCKED/OUT.PDF"), "old");
  EXPECT_EQ(open_handles(), 0u);

  // A file that is itself read-only is the DOS refusal it always was.
  std::filesystem::permissions(path("LOCKED/OUT.PDF"), std::filesystem::perms::owner_read);
  EXPECT_EQ(create_pdf_file(p.machine.dos(), "LOCKED\\OUT.PDF", false, pdf, handle),
            platform::dos_error::access_denied);
  EXPECT_EQ(pdf.failure, "");
}

// A sheet with boxes, compressed and normal text and the styles, drawn on Letter paper.
class StringPort : public OutputPort {
 public:
  std::size_t write(std::span<const std::uint8_t> bytes) override {
    data.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return bytes.size();
  }
  std::string data;
};

std::string sample_pdf() {
  using namespace std::literals;
  const std::string text =
      "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xCD\xBB\r\n"
      "\xBA box  \xBA join \xBA\r\n"
      "\xCC\xCD\xCD\xCD\xCD\xCD\xCD\xCE\xCD\xCD\xCD\xCD\xCD\xCD\xB9\r\n"
      "\xBA \xDA\xC4\xC4\xBF \xBA \xB0\xB1\xB2\xDB \xBA\r\n"
      "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD\xCD\xBC\r\n"
      "\r\n"
      "Normal pitch 0123456789\r\n"
      "\x0FNormal pitch 0123456789\x12\r\n"
      "\x1B"
      "EBold\x1B"
      "F \x1B-\x01under\x1B-\x00 \x1B"
      "4italic\x1B"
      "5 \x1BW\x01wide\x1BW\x00\r\n"s;
  StringPort out;
  PagePrinterSetup setup;
  setup.page_length = 20;
  PdfPort port(out, platform::pdf::paper_letter, setup);
  port.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  EXPECT_TRUE(port.finish());
  return out.data;
}

struct Gray {
  int width = 0;
  int height = 0;
  std::string pixels;
  int at(int x, int y) const { return static_cast<std::uint8_t>(pixels[y * width + x]); }
};

Gray read_pgm(const std::string& bytes) {
  Gray image;
  std::istringstream in(bytes);
  std::string magic;
  int depth = 0;
  in >> magic >> image.width >> image.height >> depth;
  in.get();
  if (magic != "P5" || depth != 255) return {};
  image.pixels.assign(std::istreambuf_iterator<char>(in), {});
  if (image.pixels.size() != static_cast<std::size_t>(image.width * image.height)) return {};
  return image;
}

// The block's top ten lines, a dot to each of the block's points: on Letter a block of 20
// lines is shrunk to fit inside the margins and centred.
Gray render_sample(const std::string& pdf_path) {
  const std::string root = pdf_path + ".page";
  const double scale = platform::pdf::block_scale(platform::pdf::paper_letter, 20);
  const auto dots = [&](double points) { return std::to_string(std::lround(points / scale)); };
  command_output("pdftoppm -r " + std::to_string(72 / scale) + " -gray -singlefile -x " +
                 dots((612 - 576 * scale) / 2) + " -y " + dots((792 - 240 * scale) / 2) +
                 " -W 300 -H 120 '" + pdf_path + "' '" + root + "'");
  std::ifstream in(root + ".pgm", std::ios::binary);
  const Gray image = read_pgm({std::istreambuf_iterator<char>(in), {}});
  std::remove((root + ".pgm").c_str());
  return image;
}

TEST(PdfLookTest, BoxesJoinCompressedIsNarrowerAndThePageLooksAsItDid) {
  NEED_POPPLER();
  const std::string pdf_path = ::testing::TempDir() + "lorvane_sample.pdf";
  std::ofstream(pdf_path, std::ios::binary) << sample_pdf();
  const Gray image = render_sample(pdf_path);
  if (std::getenv("LORVANE_KEEP_SAMPLE") == nullptr) std::remove(pdf_path.c_str());
  ASSERT_EQ(image.width, 300);
  ASSERT_EQ(image.height, 120);
  const auto dark = [&](int x, int y) { return image.at(x, y) < 160; };

  // The double vertical line at the left, column 0, is unbroken from the top line's middle
  // to the bottom line's middle.
  bool joined = false;
  for (int x = 0; x < 7 && !joined; ++x) {
    joined = true;
    for (int y = 6; y <= 4 * 12 + 6; ++y) joined = joined && dark(x, y);
  }
  EXPECT_TRUE(joined) << "the box's left side is broken between lines";
  // So is the top line from corner to corner.
  bool top_joined = true;
  for (int x = 4; x < 14 * 7; ++x) {
    bool any = false;
    for (int y = 0; y < 12; ++y) any = any || dark(x, y);
    top_joined = top_joined && any;
  }
  EXPECT_TRUE(top_joined) << "the box's top is broken between cells";

  // The same text ends further left when compressed.
  const auto right_edge = [&](int line) {
    int edge = -1;
    for (int y = line * 12; y < line * 12 + 12; ++y) {
      for (int x = 0; x < image.width; ++x) {
        if (dark(x, y)) edge = std::max(edge, x);
      }
    }
    return edge;
  };
  EXPECT_NEAR(right_edge(6), 23 * 7.2, 4);
  EXPECT_NEAR(right_edge(7), 23 * 72 / (120.0 / 7), 4);

  // Against the image checked in, with room for small differences in drawing.
  const std::string fixture = LORVANE_SOURCE_DIR "/tests/print/fixtures/pdf_sample.pgm";
  if (std::getenv("LORVANE_WRITE_FIXTURES") != nullptr) {
    std::ofstream(fixture, std::ios::binary) << "P5\n"
                                             << image.width << " " << image.height << "\n255\n"
                                             << image.pixels;
  }
  std::ifstream in(fixture, std::ios::binary);
  const Gray expected = read_pgm({std::istreambuf_iterator<char>(in), {}});
  ASSERT_EQ(expected.width, image.width) << fixture;
  ASSERT_EQ(expected.height, image.height);
  double difference = 0;
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    difference += std::abs(static_cast<std::uint8_t>(image.pixels[i]) -
                           static_cast<std::uint8_t>(expected.pixels[i]));
  }
  EXPECT_LT(difference / static_cast<double>(image.pixels.size()), 4.0);
}

}  // namespace
}  // namespace lorvane::print
