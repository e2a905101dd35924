// The program in a real terminal (tmux) at its end: however it ends, the shell gets back a
// terminal that scrolls over the whole window, and the settings are saved as a normal exit saves
// them; the real window size is used whatever the terminal type says.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "e2e/tmux_session.h"
#include "ui/settings_record.h"

namespace lorvane::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::size_t line_numbers_offset = 191;

// A home of its own with configurations (colour and monochrome) that skip the title screen.
class Home {
 public:
  Home() {
    std::string pattern = "/tmp/lorvane-end-e2e-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    fs::create_directories(config_directory());
    SettingsRecord settings = SettingsRecord::defaults();
    settings.title_pause = 0;
    for (const char* name : {"/lorv6.cfg", "/lorv6m.cfg"}) {
      std::ofstream(config_directory() + name, std::ios::binary)
          .write(reinterpret_cast<const char*>(settings.bytes()), settings_record_size);
    }
  }
  ~Home() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  Home(const Home&) = delete;
  Home& operator=(const Home&) = delete;

  const std::string& path() const { return path_; }
  std::string config_directory() const { return path_ + "/.config/lorvane"; }
  std::string record_path() const { return config_directory() + "/lorv6.cfg"; }
  std::string record() const {
    std::ifstream in(record_path(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TmuxOptions options(int rows = 25, int cols = 80, const std::string& term = "tmux-256color") {
    TmuxOptions options;
    options.rows = rows;
    options.cols = cols;
    options.term = term;
    options.environment = {
        {"LANG", "C.UTF-8"}, {"HOME", path_}, {"XDG_CONFIG_HOME", path_ + "/.config"}};
    return options;
  }
  // The program, then what a user does next in the same shell: print 100 lines and a last one
  // (with the program's exit status) without a line end, which a whole-window scroll region puts
  // on the pane's last row.
  std::string command() const {
    return "cd " + shell_quote(path_) + " && " + shell_quote(LORVANE_PROGRAM) +
           "; status=$?; seq 100; printf 'LAST-ROW EXIT-STATUS=%s' $status; exec sleep 60";
  }

 private:
  std::string path_;
};

bool file_screen_shown(TmuxSession& session) {
  return session.wait_until([&] { return session.row(3).find("View") != std::string::npos; });
}

// Ctrl-N flips line numbering and says so for a moment: a setting changed in memory only. Keys
// typed before the message goes are discarded, so the test waits for that.
void change_a_setting(TmuxSession& session) {
  session.send_keys("C-n");
  EXPECT_TRUE(session.wait_for_text("Line numbering on")) << session.screen();
  EXPECT_TRUE(session.wait_until(
      [&] { return session.screen().find("Line numbering on") == std::string::npos; }));
}

void expect_whole_window_scrolls(TmuxSession& session, int rows, const std::string& status) {
  ASSERT_TRUE(session.wait_for_text("LAST-ROW")) << session.screen();
  EXPECT_EQ(session.row(rows - 1), "LAST-ROW EXIT-STATUS=" + status) << session.screen();
  EXPECT_EQ(session.row(rows - 2), "100") << session.screen();
  EXPECT_EQ(session.pane_format("#{scroll_region_upper} #{scroll_region_lower}"),
            "0 " + std::to_string(rows - 1));
  EXPECT_EQ(session.pane_format("#{alternate_on}"), "0");
  EXPECT_EQ(session.pane_format("#{cursor_flag}"), "1");
  EXPECT_EQ(session.pane_format("#{mouse_any_flag}"), "0");
  EXPECT_EQ(session.pane_format("#{keypad_flag}"), "0");
}

class ProgramEndEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
  }
};

TEST_F(ProgramEndEndToEnd, QuitOrSigtermLeaveAWholeWindowScrollAndTheSettingsSaved) {
  const struct {
    int rows, cols;
    bool sigterm;
    const char* status;
  } cases[] = {
      {25, 80, false, "0"},
      {40, 120, false, "0"},
      {25, 80, true, "143"},
      {40, 120, true, "143"},
  };
  std::vector<std::unique_ptr<Home>> homes;
  std::vector<std::unique_ptr<TmuxSession>> sessions;
  for (const auto& c : cases) {
    homes.push_back(std::make_unique<Home>());
    sessions.push_back(std::make_unique<TmuxSession>(homes.back()->command(),
                                                     homes.back()->options(c.rows, c.cols)));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    TmuxSession& session = *sessions[i];
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows) +
                 (c.sigterm ? " SIGTERM" : " quit"));
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(file_screen_shown(session)) << session.screen();
    change_a_setting(session);
    if (c.sigterm) {
      const std::string pid = session.program_pid();
      ASSERT_FALSE(pid.empty());
      ASSERT_EQ(std::system(("kill -TERM " + pid).c_str()), 0);
    } else {
      session.send_keys("q");
      ASSERT_TRUE(session.wait_for_text("Quit Lorvane?")) << session.screen();
      session.send_keys("y");
    }
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    TmuxSession& session = *sessions[i];
    SCOPED_TRACE(std::to_string(c.cols) + " x " + std::to_string(c.rows) +
                 (c.sigterm ? " SIGTERM" : " quit"));
    expect_whole_window_scrolls(session, c.rows, c.status);
    const std::string record = homes[i]->record();
    ASSERT_EQ(record.size(), settings_record_size);
    EXPECT_EQ(record[line_numbers_offset], 1) << "the changed setting was saved";
  }
}

TEST_F(ProgramEndEndToEnd, Vt100UsesTheRealWindowSize) {
  // The terminal type says 24 lines; the window has 25.
  Home home;
  TmuxSession session(home.command(), home.options(25, 80, "vt100"));
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(file_screen_shown(session)) << session.screen();
  EXPECT_TRUE(session.wait_until([&] {
    return session.row(24).find("Pmode") != std::string::npos;
  })) << "the status line on the last row\n"
      << session.screen();
  EXPECT_EQ(session.row(23).find("Pmode"), std::string::npos) << session.screen();
  session.send_keys("q");
  ASSERT_TRUE(session.wait_for_text("Quit Lorvane?")) << session.screen();
  session.send_keys("y");
  expect_whole_window_scrolls(session, 25, "0");
}

TEST_F(ProgramEndEndToEnd, ClosedWindowWithSighupIgnoredEndsTheProgramSettingsSaved) {
  Home home;
  TmuxSession session(
      "cd " + shell_quote(home.path()) + " && trap '' HUP && exec " + shell_quote(LORVANE_PROGRAM),
      home.options());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(file_screen_shown(session)) << session.screen();
  change_a_setting(session);
  const std::string pid = session.pane_format("#{pane_pid}");
  ASSERT_FALSE(pid.empty());
  session.close_window();
  // Gone, not left running on a dead terminal (a zombie waiting for its parent counts as gone).
  const auto running = [&] {
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string number, name, state;
    stat >> number >> name >> state;
    return stat && state != "Z";
  };
  EXPECT_TRUE(session.wait_until([&] { return !running(); }, std::chrono::seconds(20)));
  const std::string record = home.record();
  ASSERT_EQ(record.size(), settings_record_size);
  EXPECT_EQ(record[line_numbers_offset], 1);
}

TEST_F(ProgramEndEndToEnd, WithoutFileDescriptorsTheMessageNamesThatCause) {
  Home home;
  TmuxSession session(
      "ulimit -n 6; " + shell_quote(LORVANE_PROGRAM) + "; echo EXIT-STATUS=$?; exec sleep 60",
      home.options());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.wait_for_text("EXIT-STATUS=")) << session.screen();
  EXPECT_NE(session.screen().find("Too many open files"), std::string::npos) << session.screen();
  EXPECT_EQ(session.screen().find("unknown terminal type"), std::string::npos) << session.screen();
}

}  // namespace
}  // namespace lorvane::e2e
