#include "platform/host_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/dos/dos_test_support.h"

namespace lorvane::platform::testing {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(HostFiles, ReadGivesTheBytesOrNothing) {
  TempDir dir;
  dir.write("cfg", std::string("a\0b", 3));
  EXPECT_EQ(read_host_file(dir.str() + "/cfg", 3), bytes_of(std::string("a\0b", 3)));
  EXPECT_EQ(read_host_file(dir.str() + "/cfg", 2),
            bytes_of(std::string("a\0", 2)));  // the leading bytes
  EXPECT_EQ(read_host_file(dir.str() + "/missing", 10), std::nullopt);
  EXPECT_EQ(read_host_file(dir.str(), 10), std::nullopt);
  dir.write("empty", "");
  EXPECT_EQ(read_host_file(dir.str() + "/empty", 10), std::vector<std::uint8_t>{});
}

TEST(HostFiles, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.str() + "/lorv.cfg";
  dir.write("lorv.cfg", "old contents");
  const auto fresh = bytes_of("new");
  ASSERT_TRUE(write_host_file_atomically(path, fresh));
  EXPECT_EQ(dir.read("lorv.cfg"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(HostFiles, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  dir.make_dir("taken");
  dir.write("taken/inside", "keep");
  // The name is a directory that is not empty: the rename fails after the data was written.
  EXPECT_FALSE(write_host_file_atomically(dir.str() + "/taken", bytes_of("data")));
  EXPECT_EQ(dir.read("taken/inside"), "keep");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
  EXPECT_FALSE(write_host_file_atomically(dir.str() + "/no/such/dir/file", bytes_of("data")));
}

TEST(HostFiles, MakeDirectoriesCreatesEveryLevel) {
  TempDir dir;
  EXPECT_TRUE(make_host_directories(dir.str() + "/a/b/c"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
  EXPECT_TRUE(make_host_directories(dir.str() + "/a/b/c"));
  dir.write("file", "x");
  EXPECT_FALSE(make_host_directories(dir.str() + "/file/sub"));
  EXPECT_FALSE(make_host_directories(dir.str() + "/file"));
}

}  // namespace
}  // namespace lorvane::platform::testing
