#include "printmenu/device_list.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "printmenu/output_device.h"
#include "printmenu/print_fixture.h"
#include "printmenu/print_screens.h"
#include "shell/program.h"

namespace lorvane::printmenu {
namespace {

using platform::PrinterQueue;
using platform::QueueFormat;
using platform::QueueState;

// The rows of the list: Lpt1, Lpt2, the typed name, then the queues.
constexpr int lpt1_row = 7;
constexpr int typed_row = 9;
constexpr int first_queue_row = 10;

class DeviceListTest : public print::PrintTest {
 protected:
  void SetUp() override {
    show_files({{"A.TXT", "A\n"}});
    set_code(p.settings.code_init, "");
    set_code(p.settings.code_end, "");
    set_code(p.settings.code_formfeed, "\f");
  }

  void type_device(const std::string& name, std::uint8_t choice = 2) {
    store_device_name(p.settings, name);
    set_device_choice(p.settings, choice);
  }
  // What a row of the list shows: label, name, state and reason, each without trailing blanks.
  std::vector<std::string> row(int r) const {
    const auto trimmed = [&](int col, int width) {
      std::string text = machine.text(r, col, width);
      return text.substr(0, text.find_last_not_of(' ') + 1);
    };
    return {trimmed(6, 4), trimmed(11, 22), trimmed(40, 13), trimmed(54, 21)};
  }
  // How jobs go to the row's queue: "Raw" or "PDF", '*' when chosen; empty without a queue.
  std::string format_at(int r) const {
    std::string text = machine.text(r, 34, 5);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  bool bar_on(int r) const { return machine.attr(r, 5) == p.settings.attr_highlight; }
  void press(const char* key) {
    machine.press(key);
    machine.settle();
  }
};

PrinterQueue idle(std::string name) {
  return {std::move(name), QueueState::idle, "", 0, QueueFormat::raw, {}};
}

const std::vector<PrinterQueue> four_queues = {
    {"alpha", QueueState::idle, "", 0, QueueFormat::raw, {}},
    {"beta", QueueState::printing, "", 2, QueueFormat::raw, {}},
    {"gamma", QueueState::stopped, "Paused", 1, QueueFormat::raw, {}},
    {"pdf", QueueState::not_accepting, "Out of toner", 0, QueueFormat::raw, {}},
};

TEST_F(DeviceListTest, ListsThePortsTheTypedNameAndEveryQueueWithItsState) {
  machine.set_printer_queues(four_queues);
  type_device("GAMMA");
  const std::string under = machine.text(lpt1_row, 0, 80);
  start([&] { choose_output_device(p); });
  using Row = std::vector<std::string>;
  EXPECT_EQ(row(lpt1_row), (Row{"Lpt1", "gamma", "stopped", "Paused"}));
  EXPECT_EQ(row(lpt1_row + 1), (Row{"Lpt2", "beta", "printing", ""}));
  EXPECT_EQ(row(typed_row), (Row{"Name", "GAMMA", "stopped", "Paused"}));
  EXPECT_EQ(row(first_queue_row), (Row{"", "alpha", "idle", ""}));
  EXPECT_EQ(row(first_queue_row + 1), (Row{"", "beta", "printing", ""}));
  EXPECT_EQ(row(first_queue_row + 2), (Row{"", "gamma", "stopped", "Paused"}));
  EXPECT_EQ(row(first_queue_row + 3), (Row{"", "pdf", "not accepting", "Out of toner"}));
  EXPECT_EQ(machine.ch(first_queue_row + 4, 4), 0xC8);  // the frame closes under the last queue
  EXPECT_TRUE(bar_on(typed_row));                       // on the device in use
  EXPECT_FALSE(bar_on(lpt1_row));
  press("Esc");
  finish();
  EXPECT_EQ(device_name_text(p.settings), "GAMMA");
  EXPECT_EQ(p.settings.device_choice, 2);
  EXPECT_EQ(machine.text(lpt1_row, 0, 80), under);
}

TEST_F(DeviceListTest, PortNamesTypedShowTheirPortsQueues) {
  machine.set_printer_queues(four_queues);
  type_device("prn", 0);
  start([&] {
    choose_output_device(p);
    type_device("LPT2.TXT", 0);
    choose_output_device(p);
  });
  EXPECT_EQ(row(typed_row)[1], "prn");
  EXPECT_EQ(row(typed_row)[2], "stopped");  // gamma, the default queue
  EXPECT_TRUE(bar_on(lpt1_row));
  press("Esc");
  EXPECT_EQ(row(typed_row)[1], "LPT2.TXT");
  EXPECT_EQ(row(typed_row)[2], "printing");  // beta
  press("Esc");
  finish();
}

struct PickCase {
  const char* name;
  std::vector<const char*> keys;  // or a click on `click_row` (button 0 left, 1 right)
  int click_row;
  int button;
  std::uint8_t choice;
  std::string typed;
};

class PickTest : public DeviceListTest, public ::testing::WithParamInterface<PickCase> {};

TEST_P(PickTest, PicksOrKeeps) {
  const PickCase& c = GetParam();
  machine.set_printer_queues(four_queues);
  type_device("out.prn", 0);
  start([&] { choose_output_device(p); });
  for (const char* key : c.keys) press(key);
  if (c.click_row > 0) {
    machine.click(c.click_row, 30, c.button);
    machine.settle();
  }
  finish();
  EXPECT_EQ(p.settings.device_choice, c.choice);
  EXPECT_EQ(p.settings.device_name_ptr, c.choice == 0   ? device_ptr_lpt1
                                        : c.choice == 1 ? device_ptr_lpt2
                                                        : device_ptr_named);
  EXPECT_EQ(device_name_text(p.settings), c.typed);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, PickTest,
    ::testing::Values(PickCase{"DownEnter", {"Down", "Enter"}, 0, 0, 1, "out.prn"},
                      PickCase{"UpWrapsToTheLastQueue", {"Up", "Enter"}, 0, 0, 2, "pdf"},
                      PickCase{"EndThenEnter", {"End", "Up", "Enter"}, 0, 0, 2, "gamma"},
                      PickCase{"TheTypedName", {"Down", "Down", "Enter"}, 0, 0, 2, "out.prn"},
                      PickCase{"EscKeeps", {"End", "Esc"}, 0, 0, 0, "out.prn"},
                      PickCase{"ClickOnAQueue", {}, first_queue_row + 1, 0, 2, "beta"},
                      PickCase{"RightButtonKeeps", {"End"}, first_queue_row, 1, 0, "out.prn"}),
    [](const auto& info) { return info.param.name; });

TEST_F(DeviceListTest, NamesAndReasonsAreShownPlainAndClipped) {
  const std::string long_name =
      "\x01"
      "Front-desk-"
      "\xC3\xA9"
      "-printer-with-a-very-long-name";
  machine.set_printer_queues({{long_name,
                               QueueState::stopped,
                               "Jam\r\nin tray 2, and a reason far too long to fit",
                               1,
                               QueueFormat::raw,
                               {}}});
  start([&] { choose_output_device(p); });
  EXPECT_EQ(machine.text(first_queue_row, 11, 22), "?Front-desk-?-printer-");
  EXPECT_EQ(machine.text(first_queue_row, 33, 1), " ");  // nothing beyond the name's room
  EXPECT_EQ(machine.text(first_queue_row, 54, 21), "Jam??in tray 2, and a");
  EXPECT_EQ(machine.ch(first_queue_row, 75), 0xBA);  // the frame stays
  press("Esc");
  finish();
}

// F cycles how jobs go to the queue under the bar, Auto, Raw, PDF; every entry that stands for
// the queue shows it, and a job on the queue is sent so.
TEST_F(DeviceListTest, FCyclesHowJobsGoToTheQueueUnderTheBar) {
  std::vector<PrinterQueue> queues = four_queues;
  queues[0].format = QueueFormat::pdf;  // alpha says it wants PDF
  machine.set_printer_queues(queues);
  type_device("ALPHA");
  start([&] {
    choose_output_device(p);
    type_device("notes.txt");
    choose_output_device(p);
  });
  EXPECT_EQ(format_at(typed_row), "PDF");
  EXPECT_EQ(format_at(first_queue_row), "PDF");
  EXPECT_EQ(format_at(lpt1_row), "Raw");  // gamma
  for (const char* shown : {"Raw*", "PDF*", "PDF", "Raw*"}) {
    press("F");
    EXPECT_EQ(format_at(typed_row), shown);
    EXPECT_EQ(format_at(first_queue_row), shown);
    EXPECT_EQ(format_at(lpt1_row), "Raw");
  }
  press("Esc");  // the device stays; the choice is kept
  // An entry with no queue behind it has nothing to choose.
  EXPECT_EQ(format_at(typed_row), "");
  EXPECT_FALSE(warned());
  press("f");
  EXPECT_TRUE(warned());
  press("Esc");
  finish();
  EXPECT_EQ(p.text_settings.queue_choices,
            (std::map<std::string, config::QueueChoice>{{"alpha", config::QueueChoice::raw}}));
  EXPECT_FALSE(send_job_as_pdf(p, "alpha"));

  config::set_queue_choice(p.text_settings, "gamma", config::QueueChoice::pdf);
  EXPECT_TRUE(send_job_as_pdf(p, "Gamma"));
  EXPECT_FALSE(send_job_as_pdf(p, "beta"));
  EXPECT_FALSE(send_job_as_pdf(p, "nowhere"));

  // The job is opened in the format asked for.
  platform::DosHandle handle = 0;
  ASSERT_EQ(p.machine.dos().open_queue("gamma", handle, QueueFormat::pdf),
            platform::dos_error::none);
  EXPECT_EQ(machine.queue_job_format("gamma"), QueueFormat::pdf);
  p.machine.dos().close(handle);
}

TEST_F(DeviceListTest, WithoutPrintersThePortsSayWhy) {
  start([&] { choose_output_device(p); });
  EXPECT_EQ(row(lpt1_row),
            (std::vector<std::string>{"Lpt1", "(none)", "", "no printer is set up"}));
  EXPECT_EQ(machine.ch(typed_row + 1, 4), 0xC8);  // three entries
  press("Esc");
  finish();
}

TEST_F(DeviceListTest, ALongListScrolls) {
  std::vector<PrinterQueue> queues;
  for (int i = 1; i <= 20; ++i) queues.push_back(idle("q" + std::to_string(100 + i)));
  machine.set_printer_queues(queues);
  start([&] { choose_output_device(p); });
  EXPECT_EQ(machine.ch(23, 4), 0xC8);   // sixteen rows of the 23 entries
  EXPECT_EQ(machine.ch(23, 73), 0x1F);  // more below
  EXPECT_EQ(machine.ch(6, 73), ' ');
  press("End");
  EXPECT_EQ(row(22)[1], "q120");
  EXPECT_TRUE(bar_on(22));
  EXPECT_EQ(row(7)[1], "q105");
  EXPECT_EQ(machine.ch(6, 73), 0x1E);  // more above
  press("Down");                       // wraps to the top
  EXPECT_EQ(row(7)[0], "Lpt1");
  EXPECT_TRUE(bar_on(7));
  machine.click(23, 30);  // the bottom edge pages down
  machine.settle();
  EXPECT_EQ(row(22)[1], "q120");
  machine.click(22, 30);
  finish();
  EXPECT_EQ(device_name_text(p.settings), "q120");
}

// A queue name longer than the settings keep is kept as its first 40 characters, which still
// name it as long as no other queue begins with them.
TEST_F(DeviceListTest, ALongQueueNameIsKeptByItsFirstFortyCharacters) {
  const std::string lone = std::string(40, 'L') + "-upstairs";
  const std::string twin_a = std::string(40, 'T') + "-east";
  const std::string twin_b = std::string(40, 'T') + "-west";
  machine.set_printer_queues({idle(lone), idle(twin_a), idle(twin_b)});
  start([&] { choose_output_device(p); });
  press("Down");
  press("Down");
  press("Down");  // the first queue
  press("Down");  // twin_a, which cannot be told from twin_b by 40 characters
  press("Enter");
  EXPECT_TRUE(warned());
  EXPECT_FALSE(machine.program_finished());
  EXPECT_EQ(p.settings.device_choice, 0);
  press("Up");
  press("Enter");
  finish();
  EXPECT_EQ(device_name_text(p.settings), lone.substr(0, 40));
  EXPECT_EQ(p.settings.device_choice, 2);

  tag(5, 1);
  printmenu::run_print(p);
  EXPECT_EQ(machine.queue_output(lone), "A\r\n\r\f");
}

// Before, a typed queue name was taken for a file: the job went into a new file of that name.
TEST_F(DeviceListTest, ATypedQueueNamePrintsOnThatQueueAndNeverIntoAFile) {
  machine.set_printer_queues(four_queues);
  for (const char* typed : {"alpha", "ALPHA"}) {
    type_device(typed);
    tag(5, 1);
    printmenu::run_print(p);
    EXPECT_FALSE(machine.file_exists('C', typed)) << typed;
  }
  EXPECT_EQ(machine.queue_output("alpha"), "A\r\n\r\fA\r\n\r\f");
  EXPECT_EQ(machine.queue_jobs("alpha"), 2);
  EXPECT_EQ(printed(), "");

  type_device("alpha");
  send_form_feed_now(p);
  EXPECT_EQ(machine.queue_output("alpha"), "A\r\n\r\fA\r\n\r\f\f");
  EXPECT_EQ(open_handles(), 0u);
}

// The list opens at once on a print server that does not answer, saying that it asks; the
// queues fill it when the answer comes, as if they had been there from the start.
TEST_F(DeviceListTest, TheListOpensAtOnceAndTheQueuesComeWhenTheServerAnswers) {
  machine.set_printer_queues(four_queues);
  machine.set_print_server_silent(true);
  type_device("GAMMA");
  start([&] { choose_output_device(p); });
  using Row = std::vector<std::string>;
  EXPECT_EQ(row(lpt1_row), (Row{"Lpt1", "", "", "asking the server"}));
  EXPECT_EQ(row(lpt1_row + 1), (Row{"Lpt2", "", "", "asking the server"}));
  EXPECT_EQ(row(typed_row), (Row{"Name", "GAMMA", "", ""}));
  EXPECT_EQ(machine.text(typed_row + 1, 4, 3), "\xC8\xCD\xCD");  // the box ends below
  EXPECT_EQ(machine.print_server_waits(), 0);

  machine.set_print_server_silent(false);
  machine.pause(1);
  machine.settle();
  EXPECT_EQ(row(lpt1_row), (Row{"Lpt1", "gamma", "stopped", "Paused"}));
  EXPECT_EQ(row(typed_row), (Row{"Name", "GAMMA", "stopped", "Paused"}));
  EXPECT_EQ(row(first_queue_row + 3), (Row{"", "pdf", "not accepting", "Out of toner"}));
  EXPECT_EQ(machine.text(first_queue_row + 4, 4, 3), "\xC8\xCD\xCD");
  press("End");
  press("Enter");
  finish();
  EXPECT_EQ(device_name_text(p.settings), "pdf");
  EXPECT_EQ(machine.print_server_waits(), 0);
}

// Without a default printer, Lpt1 stands for no queue and says so.
TEST_F(DeviceListTest, WithoutADefaultPrinterLpt1SaysSo) {
  machine.set_printer_queues(
      {idle("alpha"), {"beta", QueueState::idle, "", 2, QueueFormat::raw, {}}});
  start([&] { choose_output_device(p); });
  using Row = std::vector<std::string>;
  EXPECT_EQ(row(lpt1_row), (Row{"Lpt1", "(none)", "", "no default printer"}));
  EXPECT_EQ(row(lpt1_row + 1), (Row{"Lpt2", "beta", "idle", ""}));
  press("Esc");
  finish();
}

struct NotReadyCase {
  const char* name;
  const char* typed;  // empty: Lpt1
  bool lpt1_missing;
  bool lpt1_refuses;
  std::string reason;
};

class NotReadyTest : public DeviceListTest, public ::testing::WithParamInterface<NotReadyCase> {};

TEST_P(NotReadyTest, TheNotReadyBoxSaysWhy) {
  const NotReadyCase& c = GetParam();
  machine.set_printer_queues(four_queues);
  machine.set_device_missing(platform::DeviceName::lpt1, c.lpt1_missing);
  machine.set_device_refusing_at_close(platform::DeviceName::lpt1, c.lpt1_refuses);
  if (*c.typed != '\0') type_device(c.typed);
  // A failure met before must not be shown for another.
  platform::DosHandle handle = 0;
  p.machine.dos().open_queue("pdf", handle);
  tag(5, 1);
  start([&] { printmenu::run_print(p); });
  if (machine.text(6, 22, 12) == "Print Error!") press("Esc");
  EXPECT_EQ(machine.text(2, 2, 31), " Printer not ready. Press a key");
  EXPECT_EQ(machine.text(2, 34, 44), c.reason + std::string(44 - c.reason.size(), ' '));
  EXPECT_EQ(machine.attr(2, 34), 0x40);
  press("Enter");
  finish();
  if (*c.typed != '\0' && *c.typed != '/') {
    EXPECT_FALSE(machine.file_exists('C', c.typed));
  }
  EXPECT_EQ(open_handles(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Causes, NotReadyTest,
    ::testing::Values(NotReadyCase{"RejectingQueue", "pdf", false, false, "Out of toner"},
                      NotReadyCase{"MissingPort", "", true, false, "no printer is set up"},
                      NotReadyCase{"RefusedAtClose", "", false, true,
                                   "the printer refused the job"},
                      // A file that takes nothing (a full disk) has no device reason.
                      NotReadyCase{"FullFile", "/dev/full", false, false, ""}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace lorvane::printmenu
