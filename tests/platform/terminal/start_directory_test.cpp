/*
 * Checks how the start directory is chosen and how a command-line path is resolved, all against a
 * scratch tree under the system temp directory. SetUp builds that tree, with "home" and "work"
 * inside it, and records the process's working directory. TearDown puts the working directory back
 * and deletes the tree. A test can call enter_deep_directory to move the process into a directory
 * whose full path is too long, and TearDown then has to undo that before anything else.
 */
#include "platform/terminal/start_directory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace lorvane::platform {
namespace {

namespace fs = std::filesystem;

class StartDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    // The tree is named after the running test, so each test gets a directory of its own.
    root_ = fs::temp_directory_path() /
            ("lorvane-start-" +
             std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears anything left under that name by an earlier run that stopped before TearDown.
    fs::remove_all(root_);
    fs::create_directories(root_ / "home");
    fs::create_directories(root_ / "work");
  }
  void TearDown() override {
    // Starts from root_ because the test may have left the process anywhere inside the tree.
    fs::current_path(root_);
    // Deeper than the path limit: taken down level by level from the inside.
    for (int i = 0; i < deep_levels_; ++i) fs::current_path(level_name);
    // The climb uses ".." and each level is removed by its short name, so no call is ever given
    // the full path that is too long.
    for (int i = 0; i < deep_levels_; ++i) {
      fs::current_path("..");
      fs::remove(level_name);
    }
    // The process leaves the tree before it is deleted, so it is not left sitting in a removed
    // directory.
    fs::current_path(saved_);
    fs::remove_all(root_);
  }
  // Enters a directory whose full path is longer than the system accepts; returns that path.
  std::string enter_deep_directory() {
    fs::current_path(root_);
    // Twenty-five levels of 200 characters, plus a separator each, add 5025 characters, which is
    // past the 4096 the test asserts. deep_levels_ records how many levels TearDown must take
    // down.
    for (deep_levels_ = 0; deep_levels_ < 25; ++deep_levels_) {
      fs::create_directory(level_name);
      fs::current_path(level_name);
    }
    return fs::current_path().string();
  }
  std::string path(const std::string& relative) const { return (root_ / relative).string(); }

  // Each name on its own is short enough to create and enter; only the joined path is too long.
  static inline const std::string level_name = std::string(200, 'd');
  fs::path saved_;
  fs::path root_;
  int deep_levels_ = 0;
};

TEST_F(StartDirectoryTest, AReachableDirectoryIsKeptWithoutANotice) {
  const StartDirectory start = choose_start_directory(path("work"), path("home"));
  EXPECT_EQ(start.directory, path("work"));
  EXPECT_TRUE(start.notice.empty());
}

// Today's fault: the program silently started at the root and acted there.
TEST_F(StartDirectoryTest, TooDeepStartsInTheHomeDirectoryAndSaysSo) {
  const std::string deep = enter_deep_directory();
  // Makes sure the directory really is deeper than the limit before anything is judged.
  ASSERT_GT(deep.size(), 4096u);
  for (const std::string& wanted : {deep, std::string()}) {  // asked for, or the process's own
    const StartDirectory start = choose_start_directory(wanted, path("home"));
    EXPECT_EQ(start.directory, path("home"));
    EXPECT_NE(start.notice.find("deeper than the\nsystem's path limit"), std::string::npos)
        << start.notice;
    // The last line of the notice is the directory that was chosen.
    EXPECT_EQ(start.notice.substr(start.notice.rfind('\n') + 1), path("home"));
  }
}

TEST_F(StartDirectoryTest, GoneOrNoHomeStillSaysWhere) {
  struct Case {
    std::string wanted;
    std::string home;
    std::string directory;
    const char* said;
  };
  // Cases: a missing directory; a path through ".." to a missing name; and an empty or missing
  // home, where the choice falls back to "/" and the notice says so.
  const Case cases[] = {
      {path("removed"), path("home"), path("home"), "cannot be reached"},
      {path("work") + "/../removed", path("home"), path("home"), "cannot be reached"},
      {path("removed"), "", "/", "starts in the root:\n/"},
      {path("removed"), path("no_home"), "/", "starts in the root:\n/"},
  };
  for (const Case& c : cases) {
    const StartDirectory start = choose_start_directory(c.wanted, c.home);
    EXPECT_EQ(start.directory, c.directory) << c.wanted;
    EXPECT_NE(start.notice.find(c.said), std::string::npos) << start.notice;
  }
}

TEST_F(StartDirectoryTest, ACommandLinePathNamesADirectoryOrAFileInOne) {
  // Creates an empty file for the cases that name a file.
  std::FILE* file = std::fopen(path("work/notes.txt").c_str(), "w");
  std::fclose(file);
  // The relative cases below are resolved against root_.
  fs::current_path(root_);
  struct Case {
    std::string given;
    std::string directory;
    std::string file;
    std::string error;
  };
  // A trailing slash is dropped and ".." is resolved. A file gives its directory plus its bare
  // name. A failure leaves directory and file empty and carries the system's error text.
  const Case cases[] = {
      {path("work"), path("work"), "", ""},
      {path("work") + "/", path("work"), "", ""},
      {"work/../home", path("home"), "", ""},
      {"work/notes.txt", path("work"), "notes.txt", ""},
      {"work/missing", "", "", "No such file or directory"},
      {"work/notes.txt/x", "", "", "Not a directory"},
  };
  for (const Case& c : cases) {
    const StartPath start = resolve_start_path(c.given);
    EXPECT_EQ(start.directory, c.directory) << c.given;
    EXPECT_EQ(start.file, c.file) << c.given;
    EXPECT_EQ(start.error, c.error) << c.given;
  }
}

}  // namespace
}  // namespace lorvane::platform
