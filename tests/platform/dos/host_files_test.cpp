/*
 * Exercises the host file helpers against real temporary directories. It covers bounded reads that
 * tell a missing file from an unreadable one, and atomic replacement through links that leaves no
 * temporary behind and keeps old files on failure. It also checks file modes under several umasks,
 * fresh files made beside a target, private directories and nested directory creation.
 */
#include "platform/host_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/dos/dos_test_support.h"

namespace lorvane::platform::testing {
namespace {

namespace fs = std::filesystem;

// HostFile bytes are compared as a byte vector, so expected text is converted first; embedded NUL
// bytes survive because the range constructor copies every char.
std::vector<std::uint8_t> bytes_of(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(HostFiles, ReadGivesTheBytesOrTellsMissingFromUnreadable) {
  TempDir dir;
  dir.write("cfg", std::string("a\0b", 3));
  dir.write("empty", "");
  fs::create_symlink("cfg", dir.path() / "link");
  fs::create_symlink("loop", dir.path() / "loop");
  fs::create_symlink("nowhere", dir.path() / "dangling");
  ASSERT_EQ(::mkfifo((dir.str() + "/fifo").c_str(), 0644), 0);
  struct Case {
    std::string name;
    std::size_t max;
    HostFileState state;
    std::string bytes;
  };
  // max keeps only the leading bytes. A missing path, a dangling link or a name below a regular
  // file counts as missing, while the directory itself, a link loop and a FIFO count as
  // unreadable.
  const Case cases[] = {
      {"cfg", 3, HostFileState::read, std::string("a\0b", 3)},
      {"cfg", 2, HostFileState::read, std::string("a\0", 2)},  // the leading bytes
      {"link", 3, HostFileState::read, std::string("a\0b", 3)},
      {"empty", 10, HostFileState::read, ""},
      {"missing", 10, HostFileState::missing, ""},
      {"dangling", 10, HostFileState::missing, ""},
      {"cfg/below_a_file", 10, HostFileState::missing, ""},
      {"", 10, HostFileState::unreadable, ""},  // the directory itself
      {"loop", 10, HostFileState::unreadable, ""},
      {"fifo", 10, HostFileState::unreadable, ""},
  };
  for (const Case& c : cases) {
    const HostFile file = read_host_file(dir.str() + "/" + c.name, c.max);
    EXPECT_EQ(file.state, c.state) << c.name;
    EXPECT_EQ(file.bytes, bytes_of(c.bytes)) << c.name;
  }
}

TEST(HostFiles, AtomicWriteReplacesWholeAndLeavesNoTemporary) {
  TempDir dir;
  const std::string path = dir.str() + "/lorv.cfg";
  dir.write("lorv.cfg", "old contents");
  const auto fresh = bytes_of("new");
  ASSERT_TRUE(write_host_file_atomically(path, fresh));
  EXPECT_EQ(dir.read("lorv.cfg"), "new");
  // A single entry left in the directory shows no temporary file survived the write.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

TEST(HostFiles, FailedWriteKeepsTheOldFile) {
  TempDir dir;
  dir.make_dir("taken");
  dir.write("taken/inside", "keep");
  // The name is a directory that is not empty: the rename fails after the data was written.
  EXPECT_FALSE(write_host_file_atomically(dir.str() + "/taken", bytes_of("data")));
  EXPECT_EQ(dir.read("taken/inside"), "keep");
  // The count of one shows the temporary was removed after the failed rename.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
  EXPECT_FALSE(write_host_file_atomically(dir.str() + "/no/such/dir/file", bytes_of("data")));
}

TEST(HostFiles, AtomicWriteGoesThroughLinksToTheTarget) {
  TempDir dir;
  dir.write("real/lorv.cfg", "old");
  fs::create_symlink("real/lorv.cfg", dir.path() / "relative");
  fs::create_symlink(dir.path() / "relative", dir.path() / "chain");
  fs::create_symlink("real/new.cfg", dir.path() / "dangling");
  for (const char* link : {"relative", "chain"}) {
    ASSERT_TRUE(write_host_file_atomically(dir.str() + "/" + link, bytes_of(link))) << link;
    EXPECT_EQ(dir.read("real/lorv.cfg"), link);
    // The write lands in the final target of a relative or chained link, and the link itself is
    // not replaced by a regular file.
    EXPECT_TRUE(fs::is_symlink(dir.path() / link));
  }
  // A link to a file not there yet creates that file.
  ASSERT_TRUE(write_host_file_atomically(dir.str() + "/dangling", bytes_of("fresh")));
  EXPECT_EQ(dir.read("real/new.cfg"), "fresh");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "dangling"));
  // Two files in real, lorv.cfg and new.cfg, show no temporary was left beside the targets.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "real"), fs::directory_iterator{}),
            2);
}

TEST(HostFiles, WhatCannotBeReadOrIsReadOnlyIsNeverReplaced) {
  TempDir dir;
  dir.write("read_only", "keep");
  fs::permissions(dir.path() / "read_only", fs::perms::owner_read | fs::perms::group_read);
  fs::create_symlink("read_only", dir.path() / "link_to_read_only");
  fs::create_symlink("loop", dir.path() / "loop");
  ASSERT_EQ(::mkfifo((dir.str() + "/fifo").c_str(), 0644), 0);
  for (const char* name : {"read_only", "link_to_read_only", "loop", "fifo"}) {
    EXPECT_FALSE(write_host_file_atomically(dir.str() + "/" + name, bytes_of("data"))) << name;
  }
  EXPECT_EQ(dir.read("read_only"), "keep");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "loop"));
  EXPECT_TRUE(fs::is_fifo(dir.path() / "fifo"));
  // Four entries remain: nothing was created or replaced, although the directory itself is
  // writable.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 4);
}

// The user's umask decides a new file's mode; a replaced file keeps its own, whatever the umask.
TEST(HostFiles, NewFilesTakeTheUmaskAndReplacedFilesKeepTheirMode) {
  struct Case {
    mode_t umask;
    int old_mode;  // -1: no file there yet
    mode_t mode;
  };
  // A new file gets 0666 with the umask bits cleared, for example umask 022 gives 0644. The last
  // three rows keep the old mode even where the umask would clear some of its bits.
  const Case cases[] = {
      {077, -1, 0600}, {022, -1, 0644},   {002, -1, 0664},   {0, -1, 0666},
      {0, 0600, 0600}, {077, 0640, 0640}, {022, 0666, 0666},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string path = dir.str() + "/lorv.cfg";
    if (c.old_mode >= 0) {
      dir.write("lorv.cfg", "old");
      ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.old_mode)), 0);
    }
    // The umask is restored before the ASSERT, so a failing row cannot leave it changed for the
    // rows and tests after it.
    const mode_t saved = ::umask(c.umask);
    const bool written = write_host_file_atomically(path, bytes_of("new"));
    ::umask(saved);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.mode) << std::oct << c.umask << " " << c.old_mode;
    EXPECT_EQ(dir.read("lorv.cfg"), "new");
  }
}

// The file made beside a target never takes a name that is there, whoever planted it: links to
// another file stay links and their targets stay as they were.
TEST(HostFiles, AFileMadeBesideATargetIsAlwaysANewOne) {
  TempDir dir;
  dir.write("victim", "mine");
  // Links to victim are planted at several names next to out.pdf, so opening through any of them
  // would overwrite victim.
  for (const char* name : {"out.pdf.part", "out.pdf.part1", "out.pdf.part99", "out.pdf.XXXXXX"}) {
    fs::create_symlink(dir.path() / "victim", dir.path() / name);
  }
  std::vector<std::string> made;
  for (int i = 0; i < 20; ++i) {
    std::string path;
    const int fd = create_beside(dir.str() + "/out.pdf", path);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "x", 1), 1);
    ::close(fd);
    EXPECT_EQ(fs::path(path).parent_path(), dir.path());
    // symlink_status does not follow links, so this confirms each result is a plain file and not
    // one of the planted links.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
    made.push_back(path);
  }
  std::sort(made.begin(), made.end());
  // Twenty calls with the same target must give twenty distinct names.
  EXPECT_EQ(std::unique(made.begin(), made.end()), made.end());
  EXPECT_EQ(dir.read("victim"), "mine");

  // A directory that takes no new file says so; a name too long for one is cut to fit.
  std::string path;
  EXPECT_LT(create_beside(dir.str() + "/no/such/out.pdf", path), 0);
  EXPECT_EQ(errno, ENOENT);
  const int fd = create_beside(dir.str() + "/" + std::string(255, 'n'), path);
  EXPECT_GE(fd, 0) << std::strerror(errno);
  if (fd >= 0) ::close(fd);
}

TEST(HostFiles, PrivateDirectoriesAreTheUsersAloneFromTheStart) {
  TempDir dir;
  const mode_t saved = ::umask(0);
  // The umask is set to 0 so the 0700 mode checked below cannot come from the umask.
  const std::string made = make_private_directory(dir.str(), "lorvane-");
  const std::string other = make_private_directory(dir.str(), "lorvane-");
  ::umask(saved);
  ASSERT_FALSE(made.empty());
  EXPECT_NE(made, other);
  EXPECT_EQ(fs::path(made).parent_path(), dir.path());
  EXPECT_TRUE(fs::path(made).filename().string().starts_with("lorvane-"));
  struct stat st {};
  ASSERT_EQ(::stat(made.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0700u);
  // A parent that does not exist gives an empty string rather than a path.
  EXPECT_TRUE(make_private_directory(dir.str() + "/missing", "lorvane-").empty());
}

TEST(HostFiles, MakeDirectoriesCreatesEveryLevel) {
  TempDir dir;
  EXPECT_TRUE(make_host_directories(dir.str() + "/a/b/c"));
  EXPECT_TRUE(fs::is_directory(dir.path() / "a/b/c"));
  // Calling again on an existing tree still succeeds, while a regular file in the way, or at the
  // path itself, makes it fail.
  EXPECT_TRUE(make_host_directories(dir.str() + "/a/b/c"));
  dir.write("file", "x");
  EXPECT_FALSE(make_host_directories(dir.str() + "/file/sub"));
  EXPECT_FALSE(make_host_directories(dir.str() + "/file"));
}

}  // namespace
}  // namespace lorvane::platform::testing
