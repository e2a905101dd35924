// The terminal machine in a real terminal (tmux): what the probe program draws shows up with the
// right glyphs and colours, keys and clicks arrive as BIOS codes and cells, and the terminal is
// put back however the program ends.

#include <gtest/gtest.h>

#include <functional>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"

namespace lorvane::e2e {
namespace {

const std::string probe = LORVANE_BINARY_DIR "/terminal_probe";

class TerminalEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }

  // The probe runs between two lines of its shell: one on the shell's screen before, which
  // shows again once the program has left the alternate screen, and its exit status after.
  static std::unique_ptr<TmuxSession> launch_probe(const TmuxOptions& options = {}) {
    auto session = std::make_unique<TmuxSession>(
        "echo SHELL-MARK; " + shell_quote(probe) + "; echo EXIT-STATUS=$?; exec sleep 60", options);
    EXPECT_TRUE(session->started());
    return session;
  }
  static std::unique_ptr<TmuxSession> start_probe(const TmuxOptions& options = {}) {
    auto session = launch_probe(options);
    EXPECT_TRUE(session->wait_for_text("READY")) << session->screen();
    return session;
  }

  static void expect_terminal_put_back(TmuxSession& session, const std::string& status) {
    ASSERT_TRUE(session.wait_for_text("EXIT-STATUS=")) << session.screen();
    EXPECT_NE(session.screen().find("EXIT-STATUS=" + status + "\n"), std::string::npos)
        << session.screen();
    EXPECT_NE(session.screen().find("SHELL-MARK"), std::string::npos) << session.screen();
    EXPECT_EQ(session.pane_format("#{alternate_on}"), "0");
    EXPECT_EQ(session.pane_format("#{cursor_flag}"), "1");
    EXPECT_EQ(session.pane_format("#{mouse_any_flag}"), "0");
    EXPECT_EQ(session.pane_format("#{keypad_flag}"), "0");
    EXPECT_EQ(session.pane_format("#{scroll_region_upper} #{scroll_region_lower}"), "0 24");
  }
};

TEST_F(TerminalEndToEnd, DrawnCellShowsItsGlyphAndColour) {
  // Cell (0,0) holds 0xC9 in yellow on blue (0x1E).
  const struct {
    const char* term;
    const char* lang;
    const char* glyph;
    const char* sequence;
  } cases[] = {
      {"tmux-256color", "C.UTF-8", "╔", "\x1b[93m\x1b[44m╔"},
      {"screen", "C.UTF-8", "╔", "\x1b[1m\x1b[33m\x1b[44m╔"},  // eight colours: bold yellow
      {"tmux-256color", "C", "l", "\x1b[93m\x1b[44m\x0el"},    // line-drawing set
      {"vt100", "C.UTF-8", "╔", "\x1b[1m╔"},                   // monochrome: bright
  };
  // All sessions start first, so that the probes start side by side.
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  for (const auto& c : cases) {
    TmuxOptions options;
    options.term = c.term;
    options.environment = {{"LANG", c.lang}};
    sessions.push_back(launch_probe(options));
  }
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const auto& c = cases[i];
    TmuxSession& session = *sessions[i];
    SCOPED_TRACE(std::string(c.term) + " " + c.lang);
    ASSERT_TRUE(session.wait_for_text("READY")) << session.screen();
    EXPECT_EQ(session.row(0).rfind(c.glyph, 0), 0u) << session.row(0);
    EXPECT_NE(session.screen(true).find(c.sequence), std::string::npos) << session.screen(true);
  }
}

TEST_F(TerminalEndToEnd, CharactersBeyondCodePage437ShowAsThemselvesWideOnesInTwoCells) {
  const struct {
    const char* lang;
    const char* row;
  } cases[] = {
      {"C.UTF-8", "[\u0153\u4E2D]"},
      {"C", "[?? ]"},  // no Unicode: stand-ins, the wide one's right half blank
  };
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  for (const auto& c : cases) {
    TmuxOptions options;
    options.environment = {{"LANG", c.lang}};
    sessions.push_back(launch_probe(options));
  }
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    SCOPED_TRACE(cases[i].lang);
    TmuxSession& session = *sessions[i];
    ASSERT_TRUE(session.wait_for_text("READY")) << session.screen();
    EXPECT_EQ(session.row(10).substr(0, 8), std::string(8, ' '));
    EXPECT_EQ(session.row(10).substr(8).rfind(cases[i].row, 0), 0u) << session.row(10);
  }
}

TEST_F(TerminalEndToEnd, KeysArriveAsBiosCodes) {
  auto session = start_probe();
  const struct {
    const char* keys;
    const char* shown;
  } cases[] = {
      {"M-x", "#1 KEY 2D00"},     // Alt-X
      {"F1", "#2 KEY 3B00"},      //
      {"C-s", "#3 KEY 1F13"},     // Ctrl-S is a key, not flow control
      {"C-c", "#4 KEY 2E03"},     // nor is Ctrl-C a signal
      {"Escape", "#5 KEY 011B"},  // a lone Esc
      {"PPage", "#6 KEY 4900"},   //
      {"BSpace", "#7 KEY 0E08"},  //
      {"V", "#8 KEY 2F56"},       //
  };
  for (const auto& c : cases) {
    session->send_keys(c.keys);
    EXPECT_TRUE(session->wait_for_text(c.shown)) << c.keys << "\n" << session->row(24);
  }
}

TEST_F(TerminalEndToEnd, MouseClickArrivesAtItsCell) {
  auto session = start_probe();
  // Left button down and up on row 5, column 10 (1-based 6 and 11), as SGR reports.
  session->send_bytes("\x1b[<0;11;6M\x1b[<0;11;6m");
  EXPECT_TRUE(session->wait_for_text("#1 CLICK L ROW 5 COL 10")) << session->row(24);
  // The pointer now stands on that cell.
  EXPECT_EQ(session->row(5).rfind("         ☺◘♥", 0), 0u) << session->row(5);
  session->send_bytes("\x1b[<2;80;25M\x1b[<2;80;25m");
  EXPECT_TRUE(session->wait_for_text("#2 CLICK R ROW 24 COL 79")) << session->row(24);
}

TEST_F(TerminalEndToEnd, TerminalIsPutBackHoweverTheProgramEnds) {
  const struct {
    const char* how;
    const char* key;     // typed, or else
    const char* signal;  // sent
    const char* status;  // what the shell says of the end: signals end the program as before
  } cases[] = {
      {"normal end", "q", nullptr, "0"}, {"SIGTERM", nullptr, "TERM", "143"},
      {"SIGHUP", nullptr, "HUP", "129"}, {"SIGINT", nullptr, "INT", "130"},
      {"crash", "!", nullptr, "134"},
  };
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  for (std::size_t i = 0; i < std::size(cases); ++i) sessions.push_back(launch_probe());
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    const auto& c = cases[i];
    TmuxSession& session = *sessions[i];
    SCOPED_TRACE(c.how);
    ASSERT_TRUE(session.wait_for_text("READY")) << session.screen();
    ASSERT_EQ(session.pane_format("#{alternate_on}"), "1");
    if (c.key != nullptr) session.send_keys(c.key);
    if (c.signal != nullptr) {
      const std::string pid = session.program_pid();
      ASSERT_FALSE(pid.empty());
      ASSERT_EQ(std::system(("kill -" + std::string(c.signal) + " " + pid).c_str()), 0);
    }
  }
  for (std::size_t i = 0; i < sessions.size(); ++i) {
    SCOPED_TRACE(cases[i].how);
    expect_terminal_put_back(*sessions[i], cases[i].status);
  }
}

TEST_F(TerminalEndToEnd, ResizeBelowTheScreenShowsANoticeAndBackRedraws) {
  auto session = start_probe();
  session->resize(20, 60);
  EXPECT_TRUE(session->wait_for_text("needs a terminal of 80 x 25")) << session->screen();
  session->resize(25, 80);
  EXPECT_TRUE(session->wait_until([&] { return session->row(0).rfind("╔═ PROBE", 0) == 0; }))
      << session->screen();
  EXPECT_NE(session->screen().find("READY"), std::string::npos);
}

// Stopped by a signal or by Ctrl-Z typed, the program gives the terminal back to the shell, and
// `fg` brings its screen back whole. Ctrl-Z never reaches it as a key.
TEST_F(TerminalEndToEnd, SuspendPutsTheTerminalBackAndResumeRedraws) {
  // An interactive shell with job control, as a user runs the program.
  TmuxOptions options;
  options.environment.push_back({"PS1", "$ "});
  TmuxSession session("exec bash --norc --noprofile -i", options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for_text("$"));
  session.send_keys(probe);
  session.send_keys("Enter");
  ASSERT_TRUE(session.wait_for_text("READY")) << session.screen();
  const std::string pid = session.program_pid();
  ASSERT_FALSE(pid.empty());

  const std::function<void()> stops[] = {
      [&] { ASSERT_EQ(std::system(("kill -TSTP " + pid).c_str()), 0); },
      [&] { session.send_keys("C-z"); },
  };
  for (const auto& stop : stops) {
    stop();
    EXPECT_TRUE(session.wait_until([&] { return session.pane_format("#{alternate_on}") == "0"; }));
    EXPECT_TRUE(session.wait_for_text("Stopped")) << session.screen();
    EXPECT_EQ(session.pane_format("#{cursor_flag}"), "1");
    EXPECT_EQ(session.pane_format("#{mouse_any_flag}"), "0");
    EXPECT_EQ(session.pane_format("#{scroll_region_lower}"), "24");

    session.send_keys("clear");
    session.send_keys("Enter");
    session.send_keys("fg");
    session.send_keys("Enter");
    EXPECT_TRUE(session.wait_until([&] { return session.row(0).rfind("╔═ PROBE", 0) == 0; }))
        << session.screen();
    EXPECT_EQ(session.pane_format("#{alternate_on}"), "1");
    session.send_keys("M-x");
    EXPECT_TRUE(session.wait_for_text("KEY 2D00")) << session.screen();
    EXPECT_EQ(session.screen().find("KEY 2C1A"), std::string::npos) << session.screen();
  }
  session.send_keys("q");
  EXPECT_TRUE(session.wait_until([&] { return session.pane_format("#{alternate_on}") == "0"; }));
}

}  // namespace
}  // namespace lorvane::e2e
