// The program in a real terminal printing through CUPS: a scheduler of the test's own takes the
// job, a queue that rejects jobs and a scheduler that never answers give "Printer not ready"
// within a bounded wait.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "e2e/tmux_session.h"
#include "platform/cups/test_cupsd.h"

namespace lorvane::e2e {
namespace {

namespace fs = std::filesystem;
using platform::CupsServer;
using platform::testing::SilentServer;
using platform::testing::TestCupsd;

constexpr auto print_limit = std::chrono::seconds(40);
constexpr const char* not_ready = " Printer not ready. Press a key";

bool shows(const std::string& screen, const std::string& text) {
  return screen.find(text) != std::string::npos;
}

class PrintThroughCups : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = "/tmp/lorvane-cups-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    home = pattern;
    std::ofstream(fs::path(home) / "a.txt") << "Hello printer\n";
  }
  void TearDown() override {
    session.reset();
    std::error_code ignored;
    if (!home.empty()) fs::remove_all(home, ignored);
  }

  // The program on the file screen, its printers on that scheduler.
  void start(const CupsServer& server) {
    TmuxOptions options;
    options.environment = {{"LANG", "C.UTF-8"},
                           {"HOME", home},
                           {"XDG_CONFIG_HOME", home + "/.config"},
                           {"CUPS_SERVER", server.host + ":" + std::to_string(server.port)}};
    session = std::make_unique<TmuxSession>(
        "cd " + shell_quote(home) + " && exec " + shell_quote(LORVANE_PROGRAM), options);
    ASSERT_TRUE(session->started());
    ASSERT_TRUE(session->wait_for_text(" Press a key ")) << session->screen();
    session->send_keys("Space");
    ASSERT_TRUE(session->wait_for_text("A.TXT")) << session->screen();
    session->send_keys("Down");  // past "." and ".." to the file
    session->send_keys("Down");
  }

  // P, then Print in the menu, then Enter on the file under the cursor.
  void print_file_under_cursor() {
    ASSERT_TRUE(session->press_until("p", "[P]rint")) << session->screen();
    session->send_keys("p");
  }

  std::string home;
  std::unique_ptr<TmuxSession> session;
};

TEST_F(PrintThroughCups, AJobReachesTheQueueAndARejectingQueueIsNotReady) {
  if (!TestCupsd::installed()) GTEST_SKIP() << "cupsd or lpadmin is not installed";
  TestCupsd cupsd;
  ASSERT_TRUE(cupsd.running()) << cupsd.log();
  ASSERT_TRUE(cupsd.add_holding_queue("office"));
  ASSERT_TRUE(cupsd.admin("lpadmin", "-d office"));
  start(cupsd.server());

  print_file_under_cursor();
  session->send_keys("Enter");  // the file under the cursor, as the box offers it
  ASSERT_TRUE(session->wait_until([&] { return cupsd.jobs("office").size() == 1; }, print_limit))
      << session->screen();
  const std::string document = cupsd.document(cupsd.jobs("office").front());
  EXPECT_NE(document.find("Hello printer\r\n"), std::string::npos) << document;

  ASSERT_TRUE(cupsd.admin("cupsreject", "office"));
  print_file_under_cursor();
  ASSERT_TRUE(session->wait_for_text(not_ready, print_limit)) << session->screen();
  EXPECT_EQ(cupsd.jobs("office").size(), 1u);
}

// With no default printer the job goes nowhere and the box says why.
TEST_F(PrintThroughCups, WithoutADefaultPrinterNothingIsPrinted) {
  if (!TestCupsd::installed()) GTEST_SKIP() << "cupsd or lpadmin is not installed";
  TestCupsd cupsd;
  ASSERT_TRUE(cupsd.running()) << cupsd.log();
  ASSERT_TRUE(cupsd.add_holding_queue("office"));
  start(cupsd.server());
  print_file_under_cursor();
  ASSERT_TRUE(session->wait_for_text(not_ready, print_limit)) << session->screen();
  EXPECT_TRUE(shows(session->screen(), "there is no default printer")) << session->screen();
  EXPECT_TRUE(cupsd.jobs("office").empty());
}

// The device list shows the scheduler's queues; the one picked, and a queue name typed as the
// device, print on that queue and never into a file of that name.
TEST_F(PrintThroughCups, QueuesArePickedByNameAndARefusingOneSaysWhy) {
  if (!TestCupsd::installed()) GTEST_SKIP() << "cupsd or lpadmin is not installed";
  TestCupsd cupsd;
  ASSERT_TRUE(cupsd.running()) << cupsd.log();
  ASSERT_TRUE(cupsd.add_holding_queue("office"));
  ASSERT_TRUE(cupsd.add_holding_queue("annex"));
  ASSERT_TRUE(cupsd.admin("cupsreject", "-r 'Toner low' annex"));
  ASSERT_TRUE(cupsd.admin("lpadmin", "-d annex"));
  start(cupsd.server());

  const auto open_settings_screen = [&] {
    ASSERT_TRUE(session->press_until("s", "[S]ettings")) << session->screen();
    session->send_keys("s");
    ASSERT_TRUE(session->wait_for_text("DEFAULT SETTINGS")) << session->screen();
  };
  const auto back_to_file_screen = [&] {
    session->send_keys("Escape");
    ASSERT_TRUE(session->wait_until([&] { return !shows(session->screen(), "DEFAULT"); }))
        << session->screen();
    session->send_keys("Escape");
    ASSERT_TRUE(session->wait_until([&] { return !shows(session->screen(), "[S]ettings"); }))
        << session->screen();
  };

  open_settings_screen();
  session->send_keys("t");
  // The queues come when the server has answered.
  ASSERT_TRUE(session->wait_for_text("Lpt1 annex", print_limit)) << session->screen();
  const std::string list = session->screen();
  EXPECT_TRUE(shows(list, "Lpt1 annex")) << list;
  EXPECT_TRUE(shows(list, "Lpt2 office")) << list;
  EXPECT_TRUE(shows(list, "not accepting Toner low")) << list;
  EXPECT_TRUE(shows(list, "stopped")) << list;
  session->send_keys("End");  // the last queue by name: office
  session->send_keys("Enter");
  ASSERT_TRUE(session->wait_until([&] { return !shows(session->screen(), "Output device"); }))
      << session->screen();
  back_to_file_screen();
  print_file_under_cursor();
  session->send_keys("Enter");
  ASSERT_TRUE(session->wait_until([&] { return cupsd.jobs("office").size() == 1; }, print_limit))
      << session->screen();

  open_settings_screen();
  session->send_keys("M-s");
  ASSERT_TRUE(session->wait_for_text("Input the output device here.")) << session->screen();
  session->send_keys("annex");
  session->send_keys("Enter");
  ASSERT_TRUE(session->wait_until([&] { return !shows(session->screen(), "Input the"); }))
      << session->screen();
  back_to_file_screen();
  print_file_under_cursor();
  ASSERT_TRUE(session->wait_for_text(not_ready, print_limit)) << session->screen();
  EXPECT_TRUE(shows(session->screen(), "not accepting jobs: Toner low")) << session->screen();
  EXPECT_FALSE(fs::exists(fs::path(home) / "office"));
  EXPECT_FALSE(fs::exists(fs::path(home) / "annex"));
  EXPECT_EQ(cupsd.jobs("office").size(), 1u);
}

// A scheduler that never answers holds nothing: the menu opens while the program still waits
// for it in the background, and a job waits for it, saying so, until Esc gives up.
TEST_F(PrintThroughCups, ASchedulerThatNeverAnswersHoldsNothing) {
  SilentServer silent;
  start(silent.server());
  session->send_keys("p");
  ASSERT_TRUE(session->wait_for_text("[P]rint", print_limit)) << session->screen();
  EXPECT_TRUE(session->wait_until([&] { return silent.waiting_clients() > 0; }))
      << "the menu waited for the server";

  session->send_keys("p");
  ASSERT_TRUE(session->wait_for_text("Waiting for the print server", print_limit))
      << session->screen();
  session->send_keys("Escape");
  ASSERT_TRUE(session->wait_for_text(not_ready, print_limit)) << session->screen();
  EXPECT_TRUE(shows(session->screen(), "given up waiting for the print server"))
      << session->screen();
}

// Closing the terminal while a job waits for the scheduler still saves the settings.
TEST_F(PrintThroughCups, SighupWhileWaitingForTheSchedulerSavesTheSettings) {
  SilentServer silent;
  start(silent.server());
  const fs::path record = fs::path(home) / ".config/lorvane/lorv6.cfg";
  ASSERT_FALSE(fs::exists(record));
  print_file_under_cursor();
  ASSERT_TRUE(session->wait_for_text("Waiting for the print server", print_limit))
      << session->screen();
  const std::string pid = session->pane_format("#{pane_pid}");
  ASSERT_FALSE(pid.empty());
  ASSERT_EQ(::kill(std::stoi(pid), SIGHUP), 0);
  EXPECT_TRUE(session->wait_until([&] { return fs::exists(record); })) << "settings not saved";
}

}  // namespace
}  // namespace lorvane::e2e
