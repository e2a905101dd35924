#include "print/print_job.h"

#include "print/job.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "print/format_fixture.h"
#include "printmenu/output_device.h"
#include "printmenu/print_fixture.h"
#include "printmenu/print_screens.h"
#include "shell/program.h"

namespace lorvane::print {
namespace {

constexpr std::string_view init = "\x1B@";
constexpr std::string_view end =
    "\x1B"
    "E";

class PrintJobTest : public PrintTest {
 protected:
  PrintJobTest() {
    set_code(p.settings.code_init, init);
    set_code(p.settings.code_end, end);
  }
  // Ten lines L01 to L10; with pages of three lines the first page holds two of them.
  void short_pages() {
    std::string text;
    for (int i = 1; i <= 10; ++i) text += (i < 10 ? "L0" : "L") + std::to_string(i) + "\n";
    show_files({{"PAGES.TXT", text}});
    p.settings.print_mode = 1;
    p.settings.page_length = 5;
    p.settings.skip_lines = 2;
    p.settings.lines_per_page_printed = 3;
  }
};

TEST_F(PrintJobTest, TaggedEntriesPrintInListOrderWithTheirCopies) {
  show_files({{"A.TXT", "A\n"}, {"B.TXT", "B\n"}, {"C.TXT", "C\n"}, {"D.TXT", "D\n"}});
  tag(5, 1, 2);
  tag(6, 1, 1);
  tag(7, 1, 3);
  put_cursor(8, 1);
  printmenu::run_print(p);

  const std::string copy_a = "A\r\n\r\f", copy_b = "B\r\n\r\f", copy_c = "C\r\n\r\f";
  EXPECT_EQ(printed(), std::string(init) + copy_a + copy_a + copy_b + copy_c + copy_c + copy_c +
                           std::string(end));
  for (int row = 5; row <= 8; ++row) EXPECT_FALSE(tagged(row, 1)) << row;
  EXPECT_EQ(cursor(), std::make_pair(8, 1));
  EXPECT_EQ(machine.attr(8, 1), p.settings.attr_cursor);
  EXPECT_EQ(machine.attr(7, 1), p.settings.attr_normal);
  EXPECT_EQ(machine.device_jobs(platform::DeviceName::lpt1), 1);
  EXPECT_EQ(open_handles(), 0u);
}

// Each file prints in the encoding kept for it: the same Latin-1 bytes as Latin-1 give code page
// 437's e-acute, left automatic (not UTF-8, so code page 437) the byte itself.
TEST_F(PrintJobTest, EachFilePrintsInTheEncodingChosenForIt) {
  show_files({{"CHOSEN.TXT", "caf\xE9\n"}, {"PLAIN.TXT", "caf\xE9\n"}});
  choose_encoding("CHOSEN.TXT", TextEncoding::latin1);
  tag(5, 1);
  tag(6, 1);
  printmenu::run_print(p);
  EXPECT_EQ(printed(),
            std::string(init) + "caf\x82\r\n\r\f" + "caf\xE9\r\n\r\f" + std::string(end));
}

TEST_F(PrintJobTest, WithoutTagsTheFileUnderTheCursorIsConfirmed) {
  show_files({{"A.TXT", "A\n"}, {"B.TXT", "B\n"}});
  put_cursor(6, 1);
  start([&] { printmenu::run_print(p); });
  // The box around the name under the cursor.
  EXPECT_EQ(machine.text(6, 1, 5), "B.TXT");
  EXPECT_EQ(machine.ch(5, 0), 0xC9);
  EXPECT_EQ(machine.ch(7, 14), 0xBC);
  machine.press("Enter");
  finish();
  EXPECT_EQ(printed(), std::string(init) + "B\r\n\r\f" + std::string(end));
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(PrintJobTest, ATypedNameReplacesTheFileUnderTheCursor) {
  show_files({{"A.TXT", "A\n"}, {"B.TXT", "B\n"}});
  put_cursor(5, 1);
  start([&] { printmenu::run_print(p); });
  machine.type("b");
  machine.settle();
  // A wide entry on the cursor's row that begins with the key typed.
  EXPECT_EQ(machine.text(5, 2, 2), "b ");
  EXPECT_EQ(machine.ch(4, 69), 0xBB);
  machine.type(".txt\r");
  finish();
  EXPECT_EQ(printed(), std::string(init) + "B\r\n\r\f" + std::string(end));
}

TEST_F(PrintJobTest, EscAtTheConfirmationPrintsNothing) {
  show_files({{"A.TXT", "A\n"}});
  start([&] { printmenu::run_print(p); });
  machine.press("Esc");
  finish();
  EXPECT_EQ(printed(), std::string(init) + std::string(end));
}

struct RangeCase {
  const char* name;
  const char* keys;  // after Enter at the confirmation
  const char* first;
  const char* last;        // the last line printed
  const char* after_last;  // the first line that must not be printed, or ""
};

class PageRangeTest : public PrintJobTest, public ::testing::WithParamInterface<RangeCase> {};

TEST_P(PageRangeTest, PrintsThePagesAsked) {
  const RangeCase& c = GetParam();
  short_pages();
  p.run.print_range_request = true;
  start([&] { printmenu::run_print(p); });
  machine.press("Enter");
  machine.type(c.keys);
  finish();
  const std::string out = printed();
  ASSERT_NE(out.find(c.first), std::string::npos) << out;
  EXPECT_EQ(out.find("L"), out.find(c.first)) << out;  // nothing before the range
  EXPECT_NE(out.find(c.last), std::string::npos) << out;
  if (*c.after_last != 0) {
    EXPECT_EQ(out.find(c.after_last), std::string::npos) << out;
  }
  EXPECT_FALSE(p.run.print_range_request);
  // The next print is the whole file again.
  machine.press("Enter");
  printmenu::run_print(p);
  EXPECT_NE(printed().find("L01"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, PageRangeTest,
    ::testing::Values(
        RangeCase{"start page 0 prints from page 1", "0\r\r", "L01", "L02", "L03"},
        RangeCase{"a last page below the start asks again", "3\r1\r3\r", "L06", "L08", "L09"},
        // The start page 0 became 1, so a last page of 0 is below it.
        RangeCase{"a last page of 0 asks again", "0\r0\r2\r", "L01", "L05", "L06"},
        RangeCase{"an empty last page is the start page", "2\r\r", "L03", "L05", "L06"},
        RangeCase{"to the end", "4\r9\r", "L09", "L10", ""}));

// A range past 65,535 pages, to the end of a long file (in mode 0 every form feed of the text
// ends a page).
TEST_F(PrintJobTest, ARangePast65535IsTakenOnTheScreen) {
  std::string text;
  for (int page = 1; page <= 70000; ++page) text += "P" + std::to_string(page) + "\f";
  show_files({{"MANY.TXT", text}});
  p.settings.print_mode = 0;
  p.run.print_range_request = true;
  start([&] { printmenu::run_print(p); });
  machine.press("Enter");
  machine.type("69999\r9999999999");
  machine.settle();
  EXPECT_EQ(machine.text(11, 27, 25), "Start at page:69999      ");
  EXPECT_EQ(machine.text(14, 27, 25), "Last page    :9999999999 ");
  machine.type("\r");
  finish();
  EXPECT_EQ(printed(), std::string(init) + "\r\nP69999\f\r\nP70000\f\r\n\r" + std::string(end));
}

class PageRangeEscTest : public PrintJobTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(PageRangeEscTest, PrintsNothing) {
  short_pages();
  p.run.print_range_request = true;
  start([&] { printmenu::run_print(p); });
  machine.press("Enter");
  machine.settle();
  EXPECT_EQ(machine.text(11, 27, 14), "Start at page:");
  machine.type(GetParam());
  finish();
  EXPECT_EQ(printed().find("L"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(EscInEitherField, PageRangeEscTest, ::testing::Values("\x1B", "2\r\x1B"));

TEST_F(PrintJobTest, SingleSheetsAreAskedForBeforeTheFirstLineAndAfterEachFormFeed) {
  short_pages();
  p.settings.single_sheet = 1;
  tag(5, 1);
  start([&] { printmenu::run_print(p); });
  EXPECT_EQ(machine.text(9, 9, 33), "S I N G L E   S H E E T   F E E D");
  EXPECT_EQ(machine.text(12, 9, 35), "Insert page:    1  and press a key.");
  EXPECT_EQ(printed(), init);  // nothing of the file yet
  // The status window stands behind the pause.
  EXPECT_EQ(machine.text(2, 3, 9), "PAGES.TXT");
  EXPECT_EQ(machine.text(2, 20, 15), " PAGE # :     1");
  EXPECT_EQ(machine.text(2, 45, 31), " Printing. Press [Esc] to abort");
  machine.press("Enter");
  machine.settle();
  EXPECT_EQ(machine.text(12, 9, 35), "Insert page:    2  and press a key.");
  EXPECT_NE(printed().find("L02"), std::string::npos);
  EXPECT_EQ(printed().find("L03"), std::string::npos);
  // The file went in one block: a unit of one byte for a file under 74 bytes, so 1 + 40 steps.
  EXPECT_EQ(machine.text(3, 2, 3), "\xB0\xC4\xC4");
  EXPECT_EQ(machine.ch(3, 3 + 41), 0xDB);
  EXPECT_EQ(machine.ch(3, 77), 0xB0);
  EXPECT_EQ(machine.attr(3, 3), p.settings.mouse_pointer[0]);
  machine.press("Esc");  // a later sheet refused: the file ends without its closing feed
  finish();
  EXPECT_EQ(printed().find("L03"), std::string::npos);
  // The page's own form feed, the closing carriage return, and no end code.
  EXPECT_EQ(printed().substr(printed().size() - 2), "\f\r");
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(PrintJobTest, EscAtTheFirstSheetEndsTheJob) {
  show_files({{"A.TXT", "A\n"}, {"B.TXT", "B\n"}});
  p.settings.single_sheet = 1;
  tag(5, 1);
  tag(6, 1);
  start([&] { printmenu::run_print(p); });
  machine.press("Esc");
  finish();
  EXPECT_EQ(printed(), init);
  EXPECT_TRUE(tagged(6, 1));
  EXPECT_TRUE(warned());
}

struct FeedCase {
  const char* name;
  const char* text;
  std::uint8_t mode;
  const char* expected;
};

class ClosingFeedTest : public PrintJobTest, public ::testing::WithParamInterface<FeedCase> {};

TEST_P(ClosingFeedTest, FollowsTheLastPageOnlyWhenItHoldsSomething) {
  const FeedCase& c = GetParam();
  show_files({{"A.TXT", c.text}});
  p.settings.print_mode = c.mode;
  p.settings.lines_per_page_printed = 3;
  tag(5, 1);
  printmenu::run_print(p);
  EXPECT_EQ(printed(), std::string(init) + c.expected + std::string(end));
}

INSTANTIATE_TEST_SUITE_P(Files, ClosingFeedTest,
                         ::testing::Values(FeedCase{"after the last line", "A\n", 0, "A\r\n\r\f"},
                                           FeedCase{"none after a form feed that ends the file",
                                                    "A\n\f", 0, "A\r\n\f\r\n\r"},
                                           FeedCase{"none for an empty last page after a break",
                                                    "A\nB\n", 1, "A\r\nB\f\r\n\r"}));

struct JoinCase {
  const char* name;
  bool redirect;
  int copies_of_a;
  const char* expected;  // between the start and end codes
};

class FileStartTest : public PrintJobTest, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(FileStartTest, EveryFileAndCopyBeginsAtTheHeadOfALine) {
  const JoinCase& c = GetParam();
  // The first file has no line end after its last line.
  show_files({{"A.TXT", std::string(70, 'a')}, {"B.TXT", "bbbb bbbb bbbb\n"}});
  tag(5, 1, c.copies_of_a);
  tag(6, 1);
  std::string out;
  if (c.redirect) {
    machine.type("OUT.TXT\r");
    printmenu::redirect_to_file(p);
    out = machine.read_file('C', "OUT.TXT");
  } else {
    printmenu::run_print(p);
    out = printed();
    ASSERT_EQ(out.substr(0, init.size()), init);
    ASSERT_EQ(out.substr(out.size() - end.size()), end);
    out = out.substr(init.size(), out.size() - init.size() - end.size());
  }
  const std::string a(70, 'a');
  std::string expected;
  for (const char* at = c.expected; *at != 0; ++at)
    expected += *at == 'A' ? a : std::string(1, *at);
  EXPECT_EQ(out, expected);
}

INSTANTIATE_TEST_SUITE_P(Jobs, FileStartTest,
                         ::testing::Values(JoinCase{"into a file", true, 1,
                                                    "A\r\nbbbb bbbb bbbb\r\n"},
                                           JoinCase{"copies on the printer", false, 2,
                                                    "A\r\f\r\nA\r\f\r\nbbbb bbbb bbbb\r\n\r\f"}));

TEST_F(PrintJobTest, APageRangeEndsWithItsFormFeed) {
  short_pages();
  p.settings.line_numbers = 1;
  p.run.print_range_request = true;
  start([&] { printmenu::run_print(p); });
  machine.press("Enter");
  machine.type("2\r\r");
  finish();
  // Page 2 and nothing after its form feed but the end code: no line end, number or return.
  EXPECT_EQ(printed(),
            std::string(init) + "\r\n    2 L02\r\n    3 L03\r\n    4 L04\f" + std::string(end));
}

TEST_F(PrintJobTest, AHeaderBoxBeginsAtTheHeadOfItsLine) {
  show_files({{"A.TXT", "a\n"}, {"B.TXT", "b\n"}});
  p.settings.header_off = 0;
  p.settings.left_margin = 3;
  tag(5, 1);
  tag(6, 1);
  printmenu::run_print(p);
  const std::string out = printed();
  // The first file's last line end is followed by its closing return and form feed only.
  EXPECT_NE(out.find("   a\r\n\r\f\xDA"), std::string::npos) << out;
}

class EscInSecondFileTest : public PrintJobTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(EscInSecondFileTest, TEndsTheFileEscEndsTheJob) {
  const bool this_file_only = std::string_view(GetParam()) == "t";
  show_files({{"A.TXT", "ab\n"}, {"B.TXT", "cdef\n"}, {"C.TXT", "gh\n"}});
  for (int row = 5; row <= 7; ++row) tag(row, 1);
  // Every formatted byte reads one key: the first file takes three, the fourth is an Esc that
  // arrives on the second file's first byte.
  for (int i = 0; i < 3; ++i) machine.type_ahead(*platform::key_from_name("x"));
  machine.type_ahead(platform::key::escape);
  machine.press(GetParam());
  printmenu::run_print(p);
  const std::string out = printed();
  EXPECT_NE(out.find("ab"), std::string::npos) << out;
  EXPECT_EQ(out.find("def"), std::string::npos) << out;
  EXPECT_EQ(out.find("gh") != std::string::npos, this_file_only) << out;
  EXPECT_EQ(tagged(7, 1), !this_file_only);
  EXPECT_EQ(out.substr(out.size() - end.size()), end);
  EXPECT_EQ(open_handles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Answers, EscInSecondFileTest, ::testing::Values("t", "Esc"));

TEST_F(PrintJobTest, ANamedFileDeviceIsAppendedToAcrossJobs) {
  show_files({{"A.TXT", "A\n"}, {"B.TXT", "B\n"}});
  p.settings.device_choice = 2;
  p.settings.device_name = {40, 7, 'O', 'U', 'T', '.', 'P', 'R', 'N', 0};
  printmenu::reselect_device(p);
  for (int row : {5, 6}) {
    tag(row, 1);
    printmenu::run_print(p);
  }
  EXPECT_EQ(machine.read_file('C', "OUT.PRN"), std::string(init) + "A\r\n\r\f" + std::string(end) +
                                                   std::string(init) + "B\r\n\r\f" +
                                                   std::string(end));
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(PrintJobTest, ANamedFileDeviceIsNeverTheFilePrinted) {
  show_files({{"A.TXT", "A\n"}});
  set_code(p.settings.code_init, "");
  set_code(p.settings.code_end, "");
  p.settings.device_choice = 2;
  p.settings.device_name = {40, 5, 'a', '.', 't', 'x', 't', 0};
  printmenu::reselect_device(p);
  tag(5, 1);
  printmenu::run_print(p);  // would append to the file it reads, without end
  EXPECT_EQ(machine.read_file('C', "A.TXT"), "A\n");
  EXPECT_TRUE(warned());
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(PrintJobTest, APrinterThatCannotBeOpenedIsNotReady) {
  show_files({{"A.TXT", "A\n"}});
  tag(5, 1);
  machine.set_device_missing(platform::DeviceName::lpt1, true);
  start([&] { printmenu::run_print(p); });
  EXPECT_EQ(machine.text(2, 2, 31), " Printer not ready. Press a key");
  EXPECT_EQ(machine.attr(2, 2), 0x40);
  EXPECT_TRUE(warned());
  machine.press("Enter");
  finish();
  EXPECT_TRUE(tagged(5, 1));  // nothing was printed, nothing consumed
  EXPECT_EQ(machine.text(3, 17, 4), "View");
  EXPECT_EQ(open_handles(), 0u);
  // The failure is not carried into the next job.
  machine.set_device_missing(platform::DeviceName::lpt1, false);
  printmenu::run_print(p);
  EXPECT_EQ(printed(), std::string(init) + "A\r\n\r\f" + std::string(end));
}

TEST_F(PrintJobTest, APrinterThatRefusesTheJobAtItsEndIsNotReady) {
  show_files({{"A.TXT", "A\n"}});
  tag(5, 1);
  machine.set_device_refusing_at_close(platform::DeviceName::lpt1, true);
  start([&] { printmenu::run_print(p); });
  EXPECT_EQ(machine.text(2, 2, 31), " Printer not ready. Press a key");
  EXPECT_TRUE(warned());
  machine.press("Enter");
  finish();
  EXPECT_EQ(machine.device_jobs(platform::DeviceName::lpt1), 1);
  EXPECT_EQ(open_handles(), 0u);
  // The failure is not carried into the next job.
  const auto warnings = [&] {
    return std::count(machine.beeps().begin(), machine.beeps().end(), platform::BeepKind::warning);
  };
  const auto warned_before = warnings();
  machine.set_device_refusing_at_close(platform::DeviceName::lpt1, false);
  tag(5, 1);
  printmenu::run_print(p);
  EXPECT_EQ(machine.device_jobs(platform::DeviceName::lpt1), 2);
  EXPECT_EQ(warnings(), warned_before);
}

TEST_F(PrintJobTest, AShortWriteIsAPrintError) {
  show_files({{"A.TXT", "A\n"}});
  tag(5, 1);
  // A device that takes nothing: every write falls short, as on a full disk.
  p.settings.device_choice = 2;
  p.settings.device_name = {40, 9, '/', 'd', 'e', 'v', '/', 'f', 'u', 'l', 'l', 0};
  printmenu::reselect_device(p);
  start([&] { printmenu::run_print(p); });
  EXPECT_EQ(machine.text(6, 22, 34), "Print Error!  [C]ontinue    [Esc] ");
  machine.press("c");  // fails again
  machine.settle();
  EXPECT_EQ(machine.text(6, 22, 12), "Print Error!");
  machine.press("Esc");
  machine.settle();
  EXPECT_EQ(machine.text(2, 2, 31), " Printer not ready. Press a key");
  machine.press("Enter");
  finish();
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(PrintJobTest, AFailedWriteInALargeFileStopsTheJobThere) {
  // More than the port holds back: the failure shows while the file is printed.
  show_files({{"A.TXT", std::string(2 * print::DosPort::capacity, 'x') + "\n"}, {"B.TXT", "B\n"}});
  tag(5, 1);
  tag(6, 1);
  p.settings.device_choice = 2;
  p.settings.device_name = {40, 9, '/', 'd', 'e', 'v', '/', 'f', 'u', 'l', 'l', 0};
  printmenu::reselect_device(p);
  machine.press("Esc");
  machine.press("Enter");
  printmenu::run_print(p);
  EXPECT_TRUE(tagged(6, 1));  // the job ended before the second file
  EXPECT_EQ(open_handles(), 0u);
}

TEST(ProgressBar, GrowsByWholeUnitsOfTheFileSize) {
  struct Case {
    std::uint64_t size;
    std::uint64_t read;
    int length;
  };
  constexpr std::uint64_t gib = std::uint64_t{1} << 30;
  const Case cases[] = {
      {0, 2560, 74},               // an empty file fills at once
      {740, 2560, 74},             // never past the end
      {74 * 2560, 2560, 2},        // one unit per block
      {74 * 2560, 2559, 1},        // not yet a whole unit
      {74 * 8 * gib, 8 * gib, 2},  // sizes beyond 32 bits
      {74 * 8 * gib, 2560, 1},
  };
  for (const Case& c : cases) {
    printmenu::ProgressBar bar;
    bar.start(c.size);
    bar.advance(c.read);
    EXPECT_EQ(bar.length, c.length) << c.size << " " << c.read;
  }
  printmenu::ProgressBar bar;
  bar.start(74 * 100);
  for (int block = 0; block < 3; ++block) bar.advance(60);  // the remainders add up
  EXPECT_EQ(bar.length, 2);
}

// One file printed into a port, in the encoding the host names for it.
class EncodingHost : public ListedItems {
 public:
  using ListedItems::ListedItems;
  void file_unreadable(const PrintItem&) override { ADD_FAILURE() << "the file was not read"; }
  void job_failed() override { ADD_FAILURE() << "the job failed"; }
};

std::string print_text(std::string_view text, TextEncoding chosen, OutputKind kind,
                       bool header = false) {
  platform::TestMachine machine;
  machine.write_file('C', "T.TXT", text);
  std::string path;
  EXPECT_EQ(machine.dos().host_path("T.TXT", path), platform::dos_error::none);
  SettingsRecord settings = SettingsRecord::defaults();
  settings.header_off = header ? 0 : 1;
  PrintState s;
  CapturePort port;
  s.job.output = &port;
  s.job.output_kind = kind;
  EncodingHost host({{path, "T.TXT", 1, chosen, std::nullopt}});
  const QueueDefaults choices;
  const JobServices services{machine.dos(), machine, choices};
  JobContext job{s, settings, services, host};
  print_items(job);
  return port.text;
}

TEST(PrintJobEncoding, TheHostsChoiceOrTheFilesStartDecides) {
  constexpr TextEncoding automatic = TextEncoding::automatic;
  struct Case {
    const char* what;
    std::string text;
    TextEncoding chosen;
    OutputKind kind;
    std::string printed;
  };
  const std::string cut_by_the_sample = std::string(encoding_sample_size - 1, 'a') + "\xC3\xA9\n";
  for (const Case& c : {
           Case{"UTF-8 told from the text", "caf\xC3\xA9\n", automatic, OutputKind::raw,
                "caf\x82\r\n\r\f"},
           Case{"not valid UTF-8: code page 437", "caf\xE9\n", automatic, OutputKind::raw,
                "caf\xE9\r\n\r\f"},
           Case{"Latin-1 chosen", "caf\xE9\n", TextEncoding::latin1, OutputKind::raw,
                "caf\x82\r\n\r\f"},
           Case{"code page 437 chosen for UTF-8", "caf\xC3\xA9\n", TextEncoding::cp437,
                OutputKind::raw, "caf\xC3\xA9\r\n\r\f"},
           Case{"as characters", "caf\xE9\n", TextEncoding::latin1, OutputKind::characters,
                "caf\xC3\xA9\r\n\r\f"},
       }) {
    EXPECT_EQ(print_text(c.text, c.chosen, c.kind), c.printed) << c.what;
  }
  // A character cut by the end of the sample still counts as UTF-8.
  const std::string printed = print_text(cut_by_the_sample, automatic, OutputKind::raw);
  EXPECT_NE(printed.find("a\x82"), std::string::npos);
}

TEST(PrintJobEncoding, TheHeaderBoxPrintsAsCharacters) {
  const std::string printed = print_text("x\n", TextEncoding::utf8, OutputKind::characters, true);
  std::string top = "┌";
  for (int i = 0; i < 15; ++i) top += "─";
  EXPECT_EQ(printed.substr(0, top.size() + 3), top + "┬");
  EXPECT_NE(printed.find("│ Filename:     │ T.TXT"), std::string::npos);
}

}  // namespace
}  // namespace lorvane::print
