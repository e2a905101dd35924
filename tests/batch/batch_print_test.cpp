/*
 * Tests the command-line print (run_print, count_pages, apply_overrides, complete_request) against
 * the full-screen print. The fixture writes the same files to two test machines, prints on one
 * through the full-screen menus and on the other through run_print, and compares the printer
 * bytes. Both settings records get the same control codes, so the bytes can match. run feeds
 * standard_input as standard input and collects out and err. batch_printed holds everything LPT1
 * got over all runs, so tests keep a size from before a run and compare only what follows.
 */
#include "batch/batch_print.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "printmenu/page_preview.h"
#include "printmenu/print_fixture.h"
#include "printmenu/print_screens.h"
#include "shell/program.h"

namespace lorvane::batch {
namespace {

// Both machines stamp every corpus file with this date and time, so nothing in the output can
// differ by file stamp.
constexpr platform::DosDate stamp_date{1998, 7, 4, 6};
constexpr platform::DosTime stamp_time{9, 30, 0, 0};

struct Corpus {
  std::string name;
  std::string text;
};

// Tabs, lines longer than the margins allow, form feeds, blank lines to squeeze.
std::vector<Corpus> corpus() {
  std::string numbered;
  for (int i = 1; i <= 30; ++i) numbered += "line " + std::to_string(i) + "\n";
  return {
      {"TABS.TXT", "a\tb\tc\n\tindented\n12345678\tx\n"},
      {"WRAP.TXT", std::string(70, 'w') + " " + std::string(50, 'v') + "\nshort\n"},
      {"FEEDS.TXT", "first\fsecond\n\n\n\nthird\f"},
      {"PAGES.TXT", numbered + "\n\n\n" + numbered},
  };
}

// The same files printed by the full screen (the fixture's machine) and by the command (a
// machine of its own, at the same time of day), byte for byte.
class BatchPrintTest : public print::PrintTest {
 protected:
  BatchPrintTest() : batch_machine(browser::machine_options()) {
    for (SettingsRecord* settings : {&p.settings, &batch_settings}) {
      set_code(settings->code_init, "\x1B@");
      set_code(settings->code_end, "\x1B\x45");
      set_code(settings->code_formfeed, "\f");
    }
  }

  void write_corpus() {
    for (const Corpus& file : corpus()) {
      // Rows 5 to 8 of the full-screen list then hold FEEDS, PAGES, TABS and WRAP in name order,
      // as the tests below rely on.
      for (platform::TestMachine* m : {&machine, &batch_machine}) {
        m->write_file('C', file.name, file.text);
        m->set_file_stamp('C', file.name, stamp_date, stamp_time);
      }
    }
    rebuild();
  }

  int run(const cli::PrintRequest& request) {
    std::istringstream in(standard_input);
    return run_print(batch_machine, batch_settings, request, batch_machine.drive_root('C'),
                     {in, out, err, false});
  }
  std::string batch_printed() const {
    return batch_machine.device_output(platform::DeviceName::lpt1);
  }

  platform::TestMachine batch_machine;
  SettingsRecord batch_settings = SettingsRecord::defaults();
  std::string standard_input;
  std::ostringstream out;
  std::ostringstream err;
};

// The batch request below mirrors these settings: the four files in the list's order, two copies,
// header on, line numbers, right margin 40, mode 2, page length 30.
TEST_F(BatchPrintTest, TaggedFilesWithCopiesHeaderNumbersAndWrapPrintAsOnTheFullScreen) {
  write_corpus();
  p.settings.header_off = 0;
  p.settings.line_numbers = 1;
  p.settings.right_margin = 40;
  p.settings.print_mode = 2;
  p.settings.page_length = 30;
  p.settings.lines_per_page_printed = static_cast<std::uint16_t>(30 - p.settings.skip_lines);
  for (int row = 5; row <= 8; ++row) tag(row, 1, 2);
  printmenu::run_print(p);
  const std::string screen_bytes = printed();
  // Makes sure the screen print got through the whole corpus, so the comparison is not between two
  // empty outputs.
  ASSERT_NE(screen_bytes.find("line 30"), std::string::npos) << screen_bytes;

  cli::PrintRequest request;
  request.files = {"FEEDS.TXT", "PAGES.TXT", "TABS.TXT", "WRAP.TXT"};  // the list's order
  request.copies = 2;
  request.header = true;
  request.line_numbers = true;
  request.right_margin = 40;
  request.print_mode = 2;
  request.page_length = 30;
  EXPECT_EQ(run(request), exit_done) << err.str();
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(batch_printed(), screen_bytes);
  // All four files and both copies go out as one LPT1 job, and no file handle is left open.
  EXPECT_EQ(batch_machine.device_jobs(platform::DeviceName::lpt1), 1);
  EXPECT_EQ(batch_machine.dos().open_handle_count(), 0u);
}

TEST_F(BatchPrintTest, APageRangePrintsAsOnTheFullScreen) {
  write_corpus();
  p.settings.page_length = 20;
  p.settings.lines_per_page_printed = static_cast<std::uint16_t>(20 - p.settings.skip_lines);
  put_cursor(6, 1);  // PAGES.TXT
  // Enter, then 2 and 3, ask the full screen for pages 2 to 3 of PAGES.TXT; request.pages asks the
  // same of the command.
  p.run.print_range_request = true;
  start([&] { printmenu::run_print(p); });
  machine.press("Enter");
  machine.type("2\r3\r");
  finish();
  ASSERT_NE(printed().find("line 2"), std::string::npos) << printed();

  cli::PrintRequest request;
  request.files = {"PAGES.TXT"};
  request.pages = {{2, 3}};
  request.page_length = 20;
  EXPECT_EQ(run(request), exit_done) << err.str();
  EXPECT_EQ(batch_printed(), printed());
}

// Several ranges print in the order given, each copy of the file all of them (collated); a file
// that cannot be read is told once.
TEST_F(BatchPrintTest, PageRangeListsPrintCollatedCopies) {
  // Four pages, each cut by a form feed; in mode 0 every form feed ends a page. Each page is P and
  // its number.
  batch_machine.write_file('C', "FOUR.TXT", "P1\fP2\fP3\fP4\f");
  cli::PrintRequest request;
  request.files = {"FOUR.TXT", "GONE.TXT"};
  request.pages = {{3, 4}, {1, 1}};
  request.copies = 2;
  request.print_mode = 0;
  // GONE.TXT fails the run, yet FOUR.TXT still prints.
  EXPECT_EQ(run(request), exit_failed);
  EXPECT_EQ(err.str(), "lorvane: GONE.TXT: no such file\n");
  // Collects the digit after each P. Ranges 3-4 then 1, in two collated copies, give "341341".
  std::string order;
  const std::string printed = batch_printed();
  for (std::size_t at = printed.find('P'); at != std::string::npos;
       at = printed.find('P', at + 1)) {
    order += printed[at + 1];
  }
  EXPECT_EQ(order, "341341") << printed;
}

TEST_F(BatchPrintTest, StandardInputPrintsLikeTheSameFile) {
  write_corpus();
  cli::PrintRequest request;
  request.files = {"TABS.TXT"};
  ASSERT_EQ(run(request), exit_done) << err.str();
  const std::string from_file = batch_printed();
  // Standard input gets TABS.TXT's text, so the second run must print exactly what the first did.
  standard_input = corpus()[0].text;
  request.files = {"-"};
  ASSERT_EQ(run(request), exit_done) << err.str();
  EXPECT_EQ(batch_printed(), from_file + from_file);

  // The header names standard input, never the temporary file that holds it.
  batch_settings.header_off = 0;
  ASSERT_EQ(run(request), exit_done) << err.str();
  const std::string with_header = batch_printed();
  // The header carries the name "(standard input)" and no /tmp path.
  EXPECT_NE(with_header.find("\xB3 (standard input) "), std::string::npos);
  EXPECT_EQ(with_header.find("/tmp"), std::string::npos);
}

TEST_F(BatchPrintTest, PageCountsAreThoseOfTheFullScreenPreview) {
  write_corpus();
  batch_settings.header_off = 0;
  p.settings.header_off = 0;
  // Each file of the list in turn under the cursor, previewed.
  start([&] {
    for (int row = 5; row <= 8; ++row) {
      put_cursor(row, 1);
      printmenu::preview_pages(p);
    }
  });
  for (std::size_t file = 0; file < corpus().size(); ++file) {
    // The file's name is read from row 16, so the check does not rest on the order of the
    // previews. The four mode counts are read from rows 18 to 21, column 45.
    const std::string shown = machine.text(16, 1, 12);
    const std::string name = shown.substr(0, shown.find(' '));
    std::string path;
    // count_pages takes a host path, got from the DOS name shown.
    ASSERT_EQ(batch_machine.dos().host_path(name, path), platform::dos_error::none) << name;
    const std::array<std::uint64_t, 4> counted =
        count_pages(batch_machine, batch_settings, path).value();
    for (int mode = 0; mode < 4; ++mode) {
      EXPECT_EQ(std::stoull(machine.text(18 + mode, 45, 5)), counted[mode])
          << name << " mode " << mode;
    }
    machine.press("Enter");
    machine.settle();
  }
  finish();
}

TEST_F(BatchPrintTest, PagesAreToldForEachFileInsteadOfPrinting) {
  write_corpus();
  cli::PrintRequest request;
  request.files = {"TABS.TXT", "PAGES.TXT"};
  request.count_pages = true;
  EXPECT_EQ(run(request), exit_done) << err.str();
  // PAGES.TXT's 63 lines fill one page in mode 0 but two in the others. When only counting,
  // nothing reaches the printer.
  EXPECT_EQ(out.str(),
            "TABS.TXT: mode 0: 1 page, mode 1: 1 page, mode 2: 1 page, mode 3: 1 page\n"
            "PAGES.TXT: mode 0: 1 page, mode 1: 2 pages, mode 2: 2 pages, mode 3: 2 pages\n");
  EXPECT_EQ(batch_printed(), "");
}

// In mode 0 every form feed of the text ends a page: 70,000 pages from a modest file.
TEST_F(BatchPrintTest, PagesPast65535AreCountedAndPrinted) {
  // "P1\f" to "P70000\f": a page count above what 16 bits hold.
  std::string text;
  for (int page = 1; page <= 70000; ++page) text += "P" + std::to_string(page) + "\f";
  batch_machine.write_file('C', "MANY.TXT", text);
  cli::PrintRequest request;
  request.files = {"MANY.TXT"};
  request.count_pages = true;
  EXPECT_EQ(run(request), exit_done) << err.str();
  EXPECT_EQ(out.str().substr(0, 29), "MANY.TXT: mode 0: 70000 pages");

  // To the end, past 65,535.
  request.count_pages = false;
  request.print_mode = 0;
  // A range from 65530 whose end is PageRange's default last, so it runs to the file's end.
  request.pages = {{65530, print::PageRange{}.last}};
  EXPECT_EQ(run(request), exit_done) << err.str();
  const std::string printed = batch_printed();
  // The init code, a line break, then the first page asked for with its own form feed.
  EXPECT_EQ(printed.substr(0, 11), "\x1B@\r\nP65530\f");
  EXPECT_EQ(printed.substr(printed.size() - 12), "P70000\f\r\n\r\x1B\x45");
  // 4,471 pages printed, each with its form feed from the text. The end of the job adds none
  // beyond them.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\f'), 70000 - 65530 + 1);
}

TEST_F(BatchPrintTest, AFileThatCannotBeReadIsToldAndTheOthersPrint) {
  write_corpus();
  // A directory on C:, which must be refused as an input.
  std::filesystem::create_directory(batch_machine.drive_root('C') + "/DIR");
  cli::PrintRequest request;
  request.files = {"TABS.TXT"};
  ASSERT_EQ(run(request), exit_done);
  const std::string alone = batch_printed();
  // The escape byte in the name comes back in the message written as \x1B.
  request.files = {"missing\x1b.txt", "TABS.TXT", "DIR"};
  EXPECT_EQ(run(request), exit_failed);
  EXPECT_EQ(err.str(),
            "lorvane: missing\\x1B.txt: no such file\n"
            "lorvane: DIR: is a directory\n");
  // Only TABS.TXT printed, after the same output from the earlier run.
  EXPECT_EQ(batch_printed(), alone + alone);
}

TEST_F(BatchPrintTest, ProgressIsShownWhenAskedAndFailuresBeginALineOfTheirOwn) {
  write_corpus();
  cli::PrintRequest request;
  request.files = {"TABS.TXT", "NONE.TXT"};
  request.copies = 2;
  std::istringstream in;
  EXPECT_EQ(run_print(batch_machine, batch_settings, request, batch_machine.drive_root('C'),
                      {in, out, err, true}),
            exit_failed);
  // The missing file is told before any printing starts, though it is listed second. Each progress
  // line starts with a carriage return, so it overwrites the last one, and the last ends with a
  // newline.
  EXPECT_EQ(err.str(),
            "lorvane: NONE.TXT: no such file\n"
            "\rprinting TABS.TXT (copy 1 of 2), page 1   "
            "\rprinting TABS.TXT (copy 2 of 2), page 1   \n");
}

TEST_F(BatchPrintTest, ASavedFileDeviceIsAppendedTo) {
  write_corpus();
  // The saved device is a named file, OUT.PRN on C:.
  batch_settings.device_choice = 2;
  batch_settings.device_name = {40, 7, 'O', 'U', 'T', '.', 'P', 'R', 'N', 0};
  batch_settings.device_name_ptr = device_ptr_named;
  cli::PrintRequest request;
  request.files = {"TABS.TXT"};
  ASSERT_EQ(run(request), exit_done) << err.str();
  ASSERT_EQ(run(request), exit_done) << err.str();
  const std::string once = batch_machine.read_file('C', "OUT.PRN");
  ASSERT_FALSE(once.empty());
  // Two runs leave the same output twice in the file, so the second appended. LPT1 gets nothing.
  EXPECT_EQ(once.substr(0, once.size() / 2), once.substr(once.size() / 2));
  EXPECT_EQ(batch_printed(), "");
}

TEST_F(BatchPrintTest, NothingToPrintOpensNoPrinter) {
  cli::PrintRequest request;
  request.files = {"NONE.TXT"};
  EXPECT_EQ(run(request), exit_failed);
  // When no file can be read, no LPT1 job is ever opened.
  EXPECT_EQ(batch_machine.device_jobs(platform::DeviceName::lpt1), 0);
}

TEST_F(BatchPrintTest, AnOutputFileGetsThePrintersBytesAndIsNeverAnInput) {
  write_corpus();
  cli::PrintRequest request;
  request.files = {"TABS.TXT"};
  ASSERT_EQ(run(request), exit_done);
  // The old text must be replaced whole by the printer bytes, which equal what LPT1 got for the
  // same file.
  batch_machine.write_file('C', "OUT.PRN", "old text, replaced");
  request.output_file = "OUT.PRN";
  ASSERT_EQ(run(request), exit_done) << err.str();
  EXPECT_EQ(batch_machine.read_file('C', "OUT.PRN"), batch_printed());

  // An output file that is also an input is refused, and the input keeps its text.
  request.output_file = "TABS.TXT";
  EXPECT_EQ(run(request), exit_failed);
  EXPECT_EQ(err.str(), "lorvane: TABS.TXT: is one of the files to print\n");
  EXPECT_EQ(batch_machine.read_file('C', "TABS.TXT"), corpus()[0].text);
}

TEST_F(BatchPrintTest, AQueueThatIsNotThereIsNotReady) {
  write_corpus();
  // One queue accepts jobs and one does not; "nosuch" is not set up at all.
  batch_machine.set_printer_queues(
      {{"office", platform::QueueState::idle, "", 1, platform::QueueFormat::raw, {}},
       {"closed", platform::QueueState::not_accepting, "", 0, platform::QueueFormat::raw, {}}});
  cli::PrintRequest request;
  request.files = {"TABS.TXT"};
  ASSERT_EQ(run(request), exit_done) << err.str();
  request.queue = "office";
  ASSERT_EQ(run(request), exit_done) << err.str();
  EXPECT_EQ(batch_machine.queue_output("office"), batch_printed());
  for (const char* queue : {"nosuch", "closed"}) {
    err.str("");
    request.queue = queue;
    EXPECT_EQ(run(request), exit_failed) << queue;
    // rfind at 0 tests that err starts with the message.
    EXPECT_EQ(err.str().rfind("lorvane: " + std::string(queue) + ": printer not ready", 0), 0u)
        << err.str();
  }
}

TEST_F(BatchPrintTest, PrinterFailuresAreNotReady) {
  write_corpus();
  cli::PrintRequest request;
  request.files = {"TABS.TXT"};
  // A missing device and one that refuses at close both end as printer not ready.
  batch_machine.set_device_missing(platform::DeviceName::lpt1, true);
  EXPECT_EQ(run(request), exit_failed);
  EXPECT_EQ(err.str().rfind("lorvane: Lpt1: printer not ready", 0), 0u) << err.str();
  batch_machine.set_device_missing(platform::DeviceName::lpt1, false);
  batch_machine.set_device_refusing_at_close(platform::DeviceName::lpt1, true);
  err.str("");
  EXPECT_EQ(run(request), exit_failed);
  EXPECT_EQ(err.str().rfind("lorvane: Lpt1: printer not ready", 0), 0u) << err.str();
}

// --encoding reads every file so; without it each file has the choice kept for it on the screen.
TEST_F(BatchPrintTest, EachFileIsReadInTheEncodingAskedOrChosenForIt) {
  // Both files hold the same byte above 0x7F. The config file keeps latin-1 for CAFE.TXT, keyed by
  // its canonical host path.
  for (const char* name : {"CAFE.TXT", "PLAIN.TXT"})
    batch_machine.write_file('C', name, "caf\xE9\n");
  std::filesystem::create_directories(batch_machine.config_directory());
  std::ofstream(batch_machine.config_directory() + "lorvane.conf")
      << "encoding."
      << std::filesystem::weakly_canonical(batch_machine.drive_root('C') + "/CAFE.TXT").string()
      << " = latin-1\n";
  struct Case {
    std::optional<print::TextEncoding> asked;
    const char* cafe;
    const char* plain;
  };
  // With no --encoding, only CAFE.TXT is read as Latin-1. Automatic reads both like PLAIN.TXT, and
  // latin-1 reads both like CAFE.TXT.
  for (const Case& c : {Case{std::nullopt, "caf\x82", "caf\xE9"},
                        Case{print::TextEncoding::automatic, "caf\xE9", "caf\xE9"},
                        Case{print::TextEncoding::latin1, "caf\x82", "caf\x82"}}) {
    SCOPED_TRACE(c.asked ? print::encoding_name(*c.asked) : "as chosen");
    cli::PrintRequest request;
    request.files = {"CAFE.TXT", "PLAIN.TXT"};
    request.encoding = c.asked;
    const std::size_t before = batch_printed().size();
    ASSERT_EQ(run(request), exit_done) << err.str();
    EXPECT_EQ(batch_printed().substr(before),
              std::string("\x1B@") + c.cafe + "\r\n\r\f" + c.plain + "\r\n\r\f\x1B\x45");
  }
}

TEST(BatchDiskFull, AFullDiskIsToldAndTheJobEnds) {
  platform::TestMachineOptions options = browser::machine_options();
  // Drive C is capped at 600 KiB and BIG.TXT already takes over 500 KiB, so its printed copy in
  // OUT.PRN cannot fit.
  options.byte_limits['C'] = 600 * 1024;
  platform::TestMachine machine(options);
  machine.write_file('C', "BIG.TXT", std::string(500 * 1024, 'x') + "\n");
  cli::PrintRequest request;
  request.files = {"BIG.TXT"};
  request.output_file = "OUT.PRN";
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(run_print(machine, SettingsRecord::defaults(), request, machine.drive_root('C'),
                      {in, out, err, false}),
            exit_failed);
  EXPECT_EQ(err.str(), "lorvane: OUT.PRN: cannot be written: disk full or write error\n");
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

TEST(BatchOverrides, ChangeTheSettingsInUseOrAreRefused) {
  SettingsRecord settings = SettingsRecord::defaults();
  // With compression on, the margins go to the compress fields and left_margin stays as it was. 50
  // lines less the 6 skipped gives 44.
  settings.compress_on = 1;
  settings.skip_lines = 6;
  cli::PrintRequest request;
  request.left_margin = 5;
  request.right_margin = 60;
  request.page_length = 50;
  request.header = false;
  request.line_numbers = true;
  request.print_mode = 3;
  ASSERT_EQ(apply_overrides(settings, request), "");
  EXPECT_EQ(settings.compress_left_margin, 5);
  EXPECT_EQ(settings.compress_right_margin, 60);
  EXPECT_EQ(settings.left_margin, SettingsRecord::defaults().left_margin);
  EXPECT_EQ(settings.lines_per_page_printed, 44);
  EXPECT_EQ(settings.header_off, 1);
  EXPECT_EQ(settings.line_numbers, 1);
  EXPECT_EQ(settings.print_mode, 3);

  struct Case {
    int left, right, length;
    std::string error;
  };
  // The right margin must be 0 or at least the left + 20: 10 + 20 = 30, so 29 is refused. The page
  // must be at least the 6 skipped lines.
  const Case cases[] = {
      {10, 29, 60, "the right margin (29) must be 0 or at least the left (10) + 20"},
      {10, 30, 60, ""},
      {10, 0, 60, ""},
      {0, 0, 5, "a page of 5 lines is shorter than the 6 lines skipped at its end"},
      {0, 0, 6, ""},
  };
  for (const Case& c : cases) {
    // Each case starts from the overridden record, so one case's changes cannot reach the next.
    SettingsRecord record = settings;
    request.left_margin = c.left;
    request.right_margin = c.right;
    request.page_length = c.length;
    EXPECT_EQ(apply_overrides(record, request), c.error) << c.left << " " << c.right;
  }
}

// The wrap and tab rules asked for change this run's print only.
TEST_F(BatchPrintTest, WrapAndTabRulesAreAskedForTheRun) {
  // The first line is 70 w, a space and 20 v, 91 characters, too long for one printed line.
  batch_machine.write_file(
      'C', "RULES.TXT",
      std::string(70, 'w') + " " + std::string(20, 'v') + "\nint x;\n1234567\tx\n");
  struct Case {
    std::optional<cli::WrapRule> wrap;
    print::TabRule tabs;
    std::vector<std::string> found;
  };
  const std::string w70(70, 'w');
  const std::string v20(20, 'v');
  // The saved smart wrap joins v20 to the next line, and word wrap puts it on its own line. The
  // classic tab moves x to column 16; the standard one, to column 8.
  const Case cases[] = {
      {std::nullopt,
       print::TabRule::classic,
       {w70 + "\r\n", v20 + " int x;\r\n", "1234567         x\r\n"}},
      {cli::WrapRule::smart,
       print::TabRule::standard,
       {w70 + "\r\n", v20 + " int x;\r\n", "1234567 x\r\n"}},
      {cli::WrapRule::word, print::TabRule::classic, {w70 + "\r\n", v20 + "\r\nint x;\r\n"}},
      {cli::WrapRule::none, print::TabRule::standard, {w70 + " " + v20 + "\r\nint x;\r\n"}},
  };
  for (const Case& c : cases) {
    const std::size_t before = batch_printed().size();
    cli::PrintRequest request;
    request.files = {"RULES.TXT"};
    request.wrap = c.wrap;
    request.tabs = c.tabs;
    ASSERT_EQ(run(request), exit_done) << err.str();
    const std::string printed = batch_printed().substr(before);
    for (const std::string& expected : c.found) {
      EXPECT_NE(printed.find(expected), std::string::npos) << expected << "\n" << printed;
    }
  }
  // The run's rules never reach the saved settings.
  EXPECT_EQ(batch_settings.smart_mode, 1) << "the saved settings are not changed";

  cli::PrintRequest both;
  both.wrap = cli::WrapRule::none;
  both.right_margin = 60;
  // With --wrap=none there is no right margin, so asking for one is refused.
  EXPECT_EQ(apply_overrides(batch_settings, both),
            "--wrap=none prints with no right margin: leave --right out");
}

// No file reads standard input unless a person would have to type it; the printer's bytes never
// go onto a terminal.
TEST(BatchRequest, IsCompletedForTheStreamsItRunsWith) {
  struct Case {
    std::vector<std::string> files;
    std::string output;
    bool count_pages;
    bool input_terminal, output_terminal;
    std::vector<std::string> read;
    std::string error;
  };
  // With no files and a standard input that is no terminal, "-" is read. If it is a terminal, the
  // request is refused. Output "-" is refused only when standard output is a terminal.
  const Case cases[] = {
      {{}, "", false, false, false, {"-"}, ""},
      {{}, "", false, true, false, {}, "print needs a file: standard input is a terminal"},
      {{"a.txt"}, "", false, true, true, {"a.txt"}, ""},
      {{"a.txt"}, "-", false, false, false, {"a.txt"}, ""},
      {{"a.txt"},
       "-",
       false,
       false,
       true,
       {"a.txt"},
       "standard output is a terminal: the printer's bytes are not written to it"},
  };
  for (const Case& c : cases) {
    cli::PrintRequest request;
    request.files = c.files;
    request.output_file = c.output;
    request.count_pages = c.count_pages;
    EXPECT_EQ(complete_request(request, c.input_terminal, c.output_terminal), c.error);
    if (c.error.empty()) {
      EXPECT_EQ(request.files, c.read);
    }
  }
}

}  // namespace
}  // namespace lorvane::batch
