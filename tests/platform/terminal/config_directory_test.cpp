/*
 * Checks choose_config_directory. Given the program's directory, an XDG config home and a home
 * directory, it returns a directory ending in '/'. The program's directory wins when lorv6.cfg or
 * lorv6m.cfg is already there, and nothing else is created. Otherwise the lorvane directory under
 * an absolute XDG config home, or under home/.config, is created and returned.
 */
#include "platform/terminal/config_directory.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace lorvane::platform {
namespace {

namespace fs = std::filesystem;

class ConfigDirectory : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each seed and test name gets its own scratch root. Removing it first clears anything an
    // interrupted earlier run left behind.
    root_ = fs::temp_directory_path() /
            ("lorvane-config-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "bin");
    fs::create_directories(root_ / "home");
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string path(const std::string& relative) const { return (root_ / relative).string(); }
  void touch(const std::string& relative) const { std::ofstream(root_ / relative) << "x"; }

  fs::path root_;
};

TEST_F(ConfigDirectory, BesideTheProgramWhenAFileIsAlreadyThere) {
  for (const char* name : {"lorv6.cfg", "lorv6m.cfg"}) {
    // bin is emptied on each turn so that only one of the two files is present.
    fs::remove_all(root_ / "bin");
    fs::create_directories(root_ / "bin");
    touch(std::string("bin/") + name);
    EXPECT_EQ(choose_config_directory(path("bin"), path("xdg"), path("home")), path("bin") + "/");
  }
  EXPECT_FALSE(fs::exists(root_ / "xdg"));
}

TEST_F(ConfigDirectory, ElseInTheUsersConfigDirectoryMadeWhenMissing) {
  EXPECT_EQ(choose_config_directory(path("bin"), path("xdg"), path("home")),
            path("xdg/lorvane") + "/");
  EXPECT_TRUE(fs::is_directory(root_ / "xdg/lorvane"));
  // A relative XDG_CONFIG_HOME is not to be used; ~/.config is then the place.
  EXPECT_EQ(choose_config_directory(path("bin"), "relative", path("home")),
            path("home/.config/lorvane") + "/");
  EXPECT_TRUE(fs::is_directory(root_ / "home/.config/lorvane"));
}

}  // namespace
}  // namespace lorvane::platform
