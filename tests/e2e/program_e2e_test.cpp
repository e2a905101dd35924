// The program in a real terminal (tmux) with a fresh home directory: the title screen, the file
// screen, the quit prompt, the terminal as it was found, and the configuration file left behind.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"
#include "ui/settings_record.h"

namespace lorvane::e2e {
namespace {

namespace fs = std::filesystem;

TEST(ProgramEndToEnd, FirstRunFromTitleToQuitLeavesTheTerminalAndTheRecord) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  std::string pattern = "/tmp/lorvane-program-e2e-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string home = pattern;

  TmuxOptions options;
  options.environment = {
      {"LANG", "C.UTF-8"}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
  {
    TmuxSession session("cd " + shell_quote(home) + " && " + shell_quote(LORVANE_PROGRAM) +
                            "; echo EXIT-STATUS=$?; exec sleep 60",
                        options);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(" Press a key ")) << session.screen();
    EXPECT_NE(session.screen().find("V6.6"), std::string::npos);
    EXPECT_EQ(session.pane_format("#{alternate_on}"), "1");
    session.send_keys("Space");
    ASSERT_TRUE(session.wait_for_text("LORVANE V6.6")) << session.screen();
    EXPECT_NE(session.row(3).find("View"), std::string::npos) << session.screen();
    session.send_keys("q");
    ASSERT_TRUE(session.wait_for_text("Quit Lorvane?")) << session.screen();
    session.send_keys("y");
    ASSERT_TRUE(session.wait_for_text("EXIT-STATUS=0")) << session.screen();
    EXPECT_EQ(session.pane_format("#{alternate_on}"), "0") << "the terminal is given back";
  }
  const fs::path record = fs::path(home) / ".config/lorvane/lorv6.cfg";
  ASSERT_TRUE(fs::exists(record));
  EXPECT_EQ(fs::file_size(record), settings_record_size);
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

// Today's fault: started there, the program silently worked at the root of the file system.
TEST(ProgramEndToEnd, StartedDeeperThanThePathLimitItSaysSoAndStartsAtHome) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  std::string pattern = "/tmp/lorvane-deep-e2e-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string home = pattern;
  const std::string level(200, 'd');

  TmuxOptions options;
  options.environment = {
      {"LANG", "C.UTF-8"}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
  {
    TmuxSession session("cd " + shell_quote(home) + " && for i in $(seq 25); do mkdir " + level +
                            " && cd -P " + level + " || exit 1; done; " +
                            shell_quote(LORVANE_PROGRAM) + "; echo EXIT-STATUS=$?; exec sleep 60",
                        options);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(" Press a key ")) << session.screen();
    session.send_keys("Space");
    ASSERT_TRUE(session.wait_for_text("path limit")) << session.screen();
    EXPECT_NE(session.screen().find(home), std::string::npos) << session.screen();
    session.send_keys("Space");
    ASSERT_TRUE(session.wait_for_text("LORVANE V6.6")) << session.screen();
    EXPECT_NE(session.screen().find("DDDDDD~1"), std::string::npos)
        << "the home directory's list, not the root's\n"
        << session.screen();
    session.send_keys("q");
    ASSERT_TRUE(session.wait_for_text("Quit Lorvane?")) << session.screen();
    session.send_keys("y");
    ASSERT_TRUE(session.wait_for_text("EXIT-STATUS=0")) << session.screen();
  }
  // rm takes a tree deeper than the path limit down; the library's remove_all cannot.
  EXPECT_EQ(std::system(("rm -rf " + shell_quote(home)).c_str()), 0);
}

// A paste is typed, never run: "q", a line end and "y" on the file screen quit nothing, and
// bracketed paste is off again once the program has ended.
TEST(ProgramEndToEnd, APasteRunsNoCommandAndTheTerminalPastesPlainlyAfterwards) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  std::string pattern = "/tmp/lorvane-paste-e2e-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string home = pattern;

  TmuxOptions options;
  options.environment = {
      {"LANG", "C.UTF-8"}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
  {
    TmuxSession session("cd " + shell_quote(home) + " && " + shell_quote(LORVANE_PROGRAM) +
                            "; echo EXIT-STATUS=$?; exec cat",
                        options);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(" Press a key ")) << session.screen();
    session.send_keys("Space");
    ASSERT_TRUE(session.wait_for_text("LORVANE V6.6")) << session.screen();
    session.paste("q\ny\n");
    // Keys are read in order: once the next prompt shows, the paste has been read.
    session.send_keys("F5");
    ASSERT_TRUE(session.wait_for_text("Enter name of the new directory")) << session.screen();
    EXPECT_EQ(session.screen().find("Quit Lorvane?"), std::string::npos) << session.screen();
    session.paste("PASTED\n");
    ASSERT_TRUE(session.wait_for_text("PASTED")) << session.screen();
    EXPECT_NE(session.screen().find("Enter name of the new directory"), std::string::npos)
        << "the line end entered nothing\n"
        << session.screen();
    // Esc and a key right after it would be one key, Alt with it, as in any terminal program.
    session.send_keys("Escape");
    ASSERT_TRUE(session.wait_until([&] {
      return session.screen().find("Enter name of") == std::string::npos;
    })) << session.screen();
    ASSERT_TRUE(session.press_until("q", "Quit Lorvane?")) << session.screen();
    session.send_keys("y");
    ASSERT_TRUE(session.wait_for_text("EXIT-STATUS=0")) << session.screen();
    session.paste("AFTER\n");
    ASSERT_TRUE(session.wait_for_text("AFTER")) << session.screen();
    EXPECT_EQ(session.screen().find("200~"), std::string::npos) << session.screen();
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

// The sum of the context switches of every thread of the process.
long context_switches(const std::string& pid) {
  long total = 0;
  for (const auto& task : fs::directory_iterator("/proc/" + pid + "/task")) {
    std::ifstream status(task.path() / "status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.find("ctxt_switches:") != std::string::npos)
        total += std::stol(line.substr(line.find(':') + 1));
    }
  }
  return total;
}

// Waiting for a key, on the file screen or in a menu, the program sleeps until something happens.
TEST(ProgramEndToEnd, WaitingForAKeyItDoesNotWake) {
  if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  std::string pattern = "/tmp/lorvane-idle-e2e-XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string home = pattern;
  TmuxOptions options;
  options.environment = {
      {"LANG", "C.UTF-8"}, {"HOME", home}, {"XDG_CONFIG_HOME", home + "/.config"}};
  {
    TmuxSession session("cd " + shell_quote(home) + " && exec " + shell_quote(LORVANE_PROGRAM),
                        options);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(session.wait_for_text(" Press a key ")) << session.screen();
    session.send_keys("Space");
    ASSERT_TRUE(session.wait_for_text("LORVANE V6.6")) << session.screen();
    const std::string pid = session.pane_format("#{pane_pid}");  // the shell became it
    ASSERT_FALSE(pid.empty());
    for (const char* menu : {"", "f"}) {
      if (*menu != '\0') {
        ASSERT_TRUE(session.press_until(menu, "[C]opy")) << session.screen();
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      const long before = context_switches(pid);
      std::this_thread::sleep_for(std::chrono::seconds(1));
      // Busy, it would wake 40 times in that second; a few are the system's.
      EXPECT_LE(context_switches(pid) - before, 3) << (*menu != '\0' ? "in the menu" : "");
    }
  }
  std::error_code ignored;
  fs::remove_all(home, ignored);
}

}  // namespace
}  // namespace lorvane::e2e
