// The program in a real terminal (tmux), started in a prepared directory: its entries stand in
// the right slots, a long name as its 8.3 alias, and a left click on a slot moves the bar there.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "model/file_list_model.h"
#include "platform/dos/short_names.h"
#include "ui/settings_record.h"

namespace lorvane::e2e {
namespace {

namespace fs = std::filesystem;

class BrowserEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::tmux_available()) GTEST_SKIP() << "tmux is not installed";
    std::string pattern = "/tmp/lorvane-browser-e2e-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    if (!root_.empty()) fs::remove_all(root_, ignored);
  }

  std::string root_;
};

// True when the row shows `name` in the slot of column 1.
bool in_first_column(const std::string& row, const std::string& name) {
  return row.rfind(" " + name, 0) == 0;
}

TEST_F(BrowserEndToEnd, ListsTheStartDirectoryAndFollowsAClick) {
  const std::string list = root_ + "/list";
  fs::create_directories(list + "/SUBDIR");
  const std::vector<std::string> files = {"BETA.TXT", "A long file name.text", "ALPHA.TXT"};
  for (const std::string& name : files) std::ofstream(list + "/" + name) << "text\r\n";

  // The settings without the title screen's pause.
  fs::create_directories(root_ + "/config/lorvane");
  SettingsRecord settings = SettingsRecord::defaults();
  settings.title_pause = 0;
  std::ofstream(root_ + "/config/lorvane/lorv6.cfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(settings.bytes()), settings_record_size);

  // The files in the order the list sorts them, long names by their aliases.
  const std::vector<std::string> short_names = platform::make_short_names(files);
  std::vector<model::FileEntry> entries;
  for (const std::string& name : short_names) entries.emplace_back().short_name = name;
  model::sort_entries(entries.begin(), entries.end(), {0, 8}, false);
  std::vector<std::string> expected;
  for (const auto& entry : entries) expected.push_back(entry.short_name);
  ASSERT_NE(short_names[1].find('~'), std::string::npos) << short_names[1];

  TmuxOptions options;
  options.environment = {{"LANG", "C.UTF-8"}, {"XDG_CONFIG_HOME", root_ + "/config"}};
  TmuxSession session("cd " + shell_quote(list) + " && " + shell_quote(LORVANE_PROGRAM) +
                          "; echo EXIT-STATUS=$?; exec sleep 60",
                      options);
  ASSERT_TRUE(session.started());
  // A configuration beside the program would bring the title screen back: pass it.
  ASSERT_TRUE(session.wait_until([&] {
    const std::string screen = session.screen();
    if (screen.find(" Press a key ") != std::string::npos) session.send_keys("Space");
    return screen.find(expected.back()) != std::string::npos;
  })) << session.screen();

  EXPECT_TRUE(in_first_column(session.row(5), ".")) << session.screen();
  EXPECT_TRUE(in_first_column(session.row(6), "..")) << session.screen();
  EXPECT_TRUE(in_first_column(session.row(7), "SUBDIR")) << session.screen();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(in_first_column(session.row(8 + static_cast<int>(i)), expected[i]))
        << expected[i] << "\n"
        << session.screen();
  }
  EXPECT_NE(session.row(1).find("DIRECTORY"), std::string::npos) << session.row(1);

  // A left click on the slot of the last file (row 10, column 11; 1-based 11 and 12), the
  // button held a moment as a hand holds it: the bar moves there and the information line
  // follows it.
  session.send_bytes("\x1b[<0;12;11M");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  session.send_bytes("\x1b[<0;12;11m");
  EXPECT_TRUE(session.wait_until([&] {
    const std::string info = session.row(1);
    return info.find(expected.back()) != std::string::npos &&
           info.find("FILE SIZE") != std::string::npos;
  })) << session.row(1);

  session.send_keys("q");
  ASSERT_TRUE(session.wait_for_text("Quit Lorvane?")) << session.screen();
  session.send_keys("y");
  EXPECT_TRUE(session.wait_for_text("EXIT-STATUS=0")) << session.screen();
}

}  // namespace
}  // namespace lorvane::e2e
