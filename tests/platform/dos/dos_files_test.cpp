/*
 * Tests the DOS file calls against real directories. It covers the error each failing call
 * returns; reading, writing, seeking and appending; stamps applied at close; the bounded handle
 * table; device names in any path; Linux paths; renames and deletes by short alias; free space;
 * and the errno-to-DOS mapping. Most tests run on DosFixture, while the cross-file-system rename
 * builds its own Dos over the whole Linux tree and skips when /tmp and /dev/shm share a device.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>

#include "platform/dos/dos_fixture.h"

namespace lorvane::platform::testing {
namespace {

namespace fs = std::filesystem;

using DosFiles = DosFixture;

// Only the write bits are removed, so the file can still be read back after the refused writes.
void make_read_only(const fs::path& path) {
  fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

TEST_F(DosFiles, ErrorCodesOfFailedCalls) {
  c.write("file.txt", "x");
  c.write("ro.txt", "r");
  make_read_only(c.path() / "ro.txt");
  c.write("full/inside.txt", "x");
  c.make_dir("empty");
  d.write("on_d.txt", "d");
  DosHandle handle = 0;
  std::uint8_t attr = 0;
  struct Case {
    const char* what;
    DosError got;
    DosError expected;
  };
  // Every call runs once, in order, while the array is built, so each row's result is fixed before
  // any check; none of the calls may change a file, which the checks after the loop confirm.
  const Case cases[] = {
      {"open missing file", dos.open("NONE.TXT", OpenMode::read, handle),
       dos_error::file_not_found},
      {"open in missing dir", dos.open("NODIR\\A.TXT", OpenMode::read, handle),
       dos_error::path_not_found},
      {"open a directory", dos.open("EMPTY", OpenMode::read, handle), dos_error::access_denied},
      {"open read-only for writing", dos.open("RO.TXT", OpenMode::write, handle),
       dos_error::access_denied},
      {"create over read-only", dos.create("RO.TXT", 0, handle), dos_error::access_denied},
      {"create over a directory", dos.create("EMPTY", 0, handle), dos_error::access_denied},
      {"create in missing dir", dos.create("NODIR\\NEW.TXT", 0, handle), dos_error::path_not_found},
      {"create on unmapped drive", dos.create("Q:NEW.TXT", 0, handle), dos_error::path_not_found},
      {"delete missing", dos.delete_file("NONE.TXT"), dos_error::file_not_found},
      {"delete read-only", dos.delete_file("RO.TXT"), dos_error::access_denied},
      {"delete a directory", dos.delete_file("EMPTY"), dos_error::access_denied},
      {"make existing dir", dos.make_directory("EMPTY"), dos_error::access_denied},
      {"make dir over a file", dos.make_directory("FILE.TXT"), dos_error::access_denied},
      {"remove dir not empty", dos.remove_directory("FULL"), dos_error::access_denied},
      {"remove missing dir", dos.remove_directory("NODIR"), dos_error::path_not_found},
      {"remove a file as dir", dos.remove_directory("FILE.TXT"), dos_error::path_not_found},
      {"remove the root", dos.remove_directory("\\"), dos_error::access_denied},
      {"rename onto existing", dos.rename("FILE.TXT", "RO.TXT"), dos_error::access_denied},
      {"rename to itself", dos.rename("FILE.TXT", "file.txt"), dos_error::access_denied},
      {"rename missing", dos.rename("NONE.TXT", "X.TXT"), dos_error::file_not_found},
      {"rename across drives", dos.rename("FILE.TXT", "D:\\X.TXT"), dos_error::not_same_device},
      {"rename into missing dir", dos.rename("FILE.TXT", "NODIR\\X.TXT"),
       dos_error::path_not_found},
      {"attributes in missing dir", dos.get_attributes("NODIR\\X", attr),
       dos_error::path_not_found},
      {"close a bad handle", dos.close(99), dos_error::invalid_handle},
      {"close a handle never opened", dos.close(7), dos_error::invalid_handle},
  };
  for (const Case& test : cases) EXPECT_EQ(test.got, test.expected) << test.what;
  // The refused write-opens, deletes and renames have left ro.txt and file.txt intact, and no
  // handle open.
  EXPECT_EQ(c.read("ro.txt"), "r");
  EXPECT_TRUE(c.exists("file.txt"));
  EXPECT_EQ(dos.open_handle_count(), 0u);
}

TEST_F(DosFiles, RemovingTheCurrentDirectoryIsRefused) {
  c.make_dir("Work/Deeper");
  ASSERT_EQ(dos.change_directory("WORK\\DEEPER"), dos_error::none);
  // Both . and the absolute path name the current directory and get current_directory. .. is WORK,
  // which still holds DEEPER, so it is refused, and renaming an ancestor of the current directory
  // is refused too.
  EXPECT_EQ(dos.remove_directory("."), dos_error::current_directory);
  EXPECT_EQ(dos.remove_directory("\\WORK\\DEEPER"), dos_error::current_directory);
  EXPECT_EQ(dos.remove_directory(".."), dos_error::access_denied);
  EXPECT_EQ(dos.rename("\\WORK", "\\ELSEWHERE"), dos_error::access_denied);
  ASSERT_EQ(dos.change_directory("\\"), dos_error::none);
  // Once the current directory is the root, the same directory is removed by a lowercase name.
  EXPECT_EQ(dos.remove_directory("work\\deeper"), dos_error::none);
  EXPECT_FALSE(c.exists("Work/Deeper"));
}

TEST_F(DosFiles, ReadWriteSeekAndAppend) {
  ASSERT_EQ(write_new("OUT.TXT", "abc"), dos_error::none);
  DosHandle handle = 0;
  ASSERT_EQ(dos.open("out.txt", OpenMode::write, handle), dos_error::none);
  std::uint64_t position = 0;
  // Seeking to the end of the 3-byte file gives 3, so def is appended; this write-only handle then
  // refuses to read.
  ASSERT_EQ(dos.seek(handle, 0, SeekOrigin::end, position), dos_error::none);
  EXPECT_EQ(position, 3u);
  std::size_t done = 0;
  EXPECT_EQ(dos.write(handle, "def", 3, done), dos_error::none);
  EXPECT_EQ(done, 3u);
  char byte = 0;
  EXPECT_EQ(dos.read(handle, &byte, 1, done), dos_error::access_denied);
  dos.close(handle);

  ASSERT_EQ(dos.open("OUT.TXT", OpenMode::read_write, handle), dos_error::none);
  // The file is now abcdef, 6 bytes: -2 from the end is position 4, the read gets ef, and a second
  // read at end of file reports 0 bytes with no error.
  ASSERT_EQ(dos.seek(handle, -2, SeekOrigin::end, position), dos_error::none);
  EXPECT_EQ(position, 4u);
  char tail[8] = {};
  EXPECT_EQ(dos.read(handle, tail, sizeof tail, done), dos_error::none);
  EXPECT_EQ(std::string(tail, done), "ef");
  EXPECT_EQ(dos.read(handle, tail, sizeof tail, done), dos_error::none);
  EXPECT_EQ(done, 0u);
  dos.close(handle);

  ASSERT_EQ(dos.open("OUT.TXT", OpenMode::read, handle), dos_error::none);
  EXPECT_EQ(dos.write(handle, "x", 1, done), dos_error::access_denied);
  dos.close(handle);
  EXPECT_EQ(c.read("OUT.TXT"), "abcdef");

  // Create empties an existing file.
  ASSERT_EQ(write_new("out.txt", "z"), dos_error::none);
  EXPECT_EQ(c.read("OUT.TXT"), "z");
}

TEST_F(DosFiles, AFullDiskGivesAShortCountAndNoError) {
  DosHandle handle = 0;
  // Writes to /dev/full fail with ENOSPC; done starts at 99 to show that the call sets it, here to
  // 0, while still reporting no error.
  ASSERT_EQ(dos.open("/dev/full", OpenMode::write, handle), dos_error::none);
  std::size_t done = 99;
  EXPECT_EQ(dos.write(handle, "data", 4, done), dos_error::none);
  EXPECT_EQ(done, 0u);
  EXPECT_EQ(dos.close(handle), dos_error::none);
}

TEST_F(DosFiles, FileStampIsAppliedAtClose) {
  ASSERT_EQ(write_new("STAMP.TXT", "s"), dos_error::none);
  const DosStamp wanted{pack_dos_date({1999, 12, 31, 0}), pack_dos_time({23, 58, 30, 0})};
  DosHandle handle = 0;
  ASSERT_EQ(dos.open("STAMP.TXT", OpenMode::write, handle), dos_error::none);
  // The stamp set through the handle must survive the later write and show both on the open handle
  // and after reopening.
  ASSERT_EQ(dos.set_file_stamp(handle, wanted), dos_error::none);
  std::size_t done = 0;
  dos.write(handle, "more", 4, done);  // a later write must not spoil the stamp
  DosStamp stamp;
  EXPECT_EQ(dos.get_file_stamp(handle, stamp), dos_error::none);
  EXPECT_EQ(stamp.date, wanted.date);
  ASSERT_EQ(dos.close(handle), dos_error::none);

  ASSERT_EQ(dos.open("STAMP.TXT", OpenMode::read, handle), dos_error::none);
  EXPECT_EQ(dos.get_file_stamp(handle, stamp), dos_error::none);
  dos.close(handle);
  EXPECT_EQ(stamp.date, wanted.date);
  EXPECT_EQ(stamp.time, wanted.time);
}

TEST_F(DosFiles, HandleTableIsBoundedAndLeavesNothingOpen) {
  c.write("a.txt", "a");
  const std::size_t descriptors = open_descriptor_count();
  std::vector<DosHandle> handles;
  DosHandle handle = 0;
  while (dos.open("A.TXT", OpenMode::read, handle) == dos_error::none) handles.push_back(handle);
  EXPECT_EQ(dos.open("A.TXT", OpenMode::read, handle), dos_error::too_many_open_files);
  EXPECT_EQ(dos.create("NUL", 0, handle), dos_error::too_many_open_files);
  // 15 handles fit, the first one given out being 5, and every one closes cleanly.
  EXPECT_EQ(handles.size(), 15u);
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(dos.open_handle_count(), handles.size());
  for (const DosHandle h : handles) EXPECT_EQ(dos.close(h), dos_error::none);
  EXPECT_EQ(dos.open_handle_count(), 0u);
  // Equal descriptor counts before and after show that the handles left no Linux descriptor open.
  EXPECT_EQ(open_descriptor_count(), descriptors);

  // Failed opens and a DOS that goes away with files open leave no descriptor either.
  {
    Dos other({{'C', c.str(), ""}}, 2, devices);
    other.open("A.TXT", OpenMode::read, handle);
    other.open("EMPTY", OpenMode::read, handle);
    other.open("/dev/full", OpenMode::write, handle);
    // The block mixes a successful open with failing ones, then destroys other while A.TXT is
    // still open.
    other.open(c.str(), OpenMode::read, handle);
  }
  EXPECT_EQ(open_descriptor_count(), descriptors);
}

TEST_F(DosFiles, DevicesOpenInAnyDirectoryWithAnyExtension) {
  DosHandle handle = 0;
  // LPT1 is recognised despite a directory that does not exist and a .txt extension, and seeking
  // on the device succeeds.
  ASSERT_EQ(dos.open("C:\\ANYWHERE\\lpt1.txt", OpenMode::write, handle), dos_error::none);
  std::size_t done = 0;
  EXPECT_EQ(dos.write(handle, "page", 4, done), dos_error::none);
  EXPECT_EQ(done, 4u);
  std::uint64_t position = 9;
  EXPECT_EQ(dos.seek(handle, 0, SeekOrigin::end, position), dos_error::none);
  EXPECT_EQ(dos.close(handle), dos_error::none);
  ASSERT_EQ(dos.create("prn", 0, handle), dos_error::none);
  dos.write(handle, "two", 3, done);
  dos.close(handle);

  // Each device open becomes one captured job, in order, and creating prn makes no file on disk.
  ASSERT_EQ(devices.jobs.size(), 2u);
  EXPECT_EQ(devices.jobs[0].device, DeviceName::lpt1);
  EXPECT_EQ(devices.jobs[0].bytes, "page");
  EXPECT_TRUE(devices.jobs[0].closed);
  EXPECT_EQ(devices.jobs[1].device, DeviceName::prn);
  EXPECT_EQ(devices.jobs[1].bytes, "two");
  EXPECT_FALSE(c.exists("prn"));
}

TEST_F(DosFiles, NulDiscardsAndAMissingPrinterIsNotReady) {
  DosHandle handle = 0;
  ASSERT_EQ(dos.open("NUL", OpenMode::write, handle), dos_error::none);
  std::size_t done = 0;
  EXPECT_EQ(dos.write(handle, "gone", 4, done), dos_error::none);
  EXPECT_EQ(done, 4u);
  EXPECT_EQ(dos.close(handle), dos_error::none);
  EXPECT_TRUE(devices.jobs.empty());

  // With no printers, both open and create of a printer name fail with not_ready, leave no handle
  // and create no PRN.LOG.
  devices.printers_present = false;
  EXPECT_EQ(dos.open("LPT2", OpenMode::write, handle), dos_error::not_ready);
  EXPECT_EQ(dos.create("PRN.LOG", 0, handle), dos_error::not_ready);
  EXPECT_EQ(dos.open_handle_count(), 0u);
  EXPECT_FALSE(c.exists("PRN.LOG"));
}

TEST_F(DosFiles, LinuxPathIsOpenedAndAppendedTo) {
  const std::string path = d.str() + "/printer.out";
  DosHandle handle = 0;
  // A path with slashes goes to Linux as it is. The first open fails because the file does not
  // exist, so the loop creates it once, then opens it and appends at the end.
  EXPECT_EQ(dos.open(path, OpenMode::write, handle), dos_error::file_not_found);
  for (const char* text : {"first ", "second"}) {
    if (dos.open(path, OpenMode::write, handle) != dos_error::none) {
      ASSERT_EQ(dos.create(path, 0, handle), dos_error::none);
    }
    std::uint64_t position = 0;
    dos.seek(handle, 0, SeekOrigin::end, position);
    std::size_t done = 0;
    dos.write(handle, text, std::strlen(text), done);
    dos.close(handle);
  }
  EXPECT_EQ(d.read("printer.out"), "first second");
  // attr starts at 0xFF to show that the call writes it; a plain file reports 0.
  std::uint8_t attr = 0xFF;
  EXPECT_EQ(dos.get_attributes(path, attr), dos_error::none);
  EXPECT_EQ(attr, 0);
}

TEST_F(DosFiles, RenameMovesWithinADrive) {
  c.write("Report.txt", "report");
  c.make_dir("Archive");
  c.make_dir("Folder");
  ASSERT_EQ(dos.rename("REPORT.TXT", "ARCHIVE\\Old Report.txt"), dos_error::none);
  EXPECT_EQ(c.read("Archive/Old Report.txt"), "report");
  EXPECT_FALSE(c.exists("Report.txt"));
  // OLDREP~1.TXT is the short alias of Old Report.txt, so the file moves back to the root under a
  // new name.
  ASSERT_EQ(dos.rename("\\ARCHIVE\\OLDREP~1.TXT", "c:\\back.txt"), dos_error::none);
  EXPECT_EQ(c.read("back.txt"), "report");
  ASSERT_EQ(dos.rename("FOLDER", "ARCHIVE\\FOLDER"), dos_error::none);
  EXPECT_TRUE(fs::is_directory(c.path() / "Archive" / "FOLDER"));
  // A directory cannot move inside its own subtree, and a move to drive D is refused and leaves
  // the file where it was.
  EXPECT_EQ(dos.rename("ARCHIVE", "ARCHIVE\\FOLDER\\INSIDE"), dos_error::access_denied);
  EXPECT_EQ(dos.rename("BACK.TXT", "D:BACK.TXT"), dos_error::not_same_device);
  EXPECT_TRUE(c.exists("back.txt"));
}

TEST(DosMoves, RenameAcrossFileSystemsOfOneDriveCopiesAndRemoves) {
  // One drive over the whole Linux tree, as the terminal machine has it.
  if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no second file system at /dev/shm";
  TempDir disk;
  TempDir memory("/dev/shm");
  struct stat disk_info {};
  struct stat memory_info {};
  // Skips when stat fails or both directories share a device, since rename would then not cross
  // file systems.
  if (::stat(disk.str().c_str(), &disk_info) != 0 ||
      ::stat(memory.str().c_str(), &memory_info) != 0 || disk_info.st_dev == memory_info.st_dev) {
    GTEST_SKIP() << "/tmp and /dev/shm are one file system";
  }
  disk.write("moved.txt", "payload");
  // A fixed old mtime, which the copy must carry over to the new file.
  fs::last_write_time(
      disk.path() / "moved.txt",
      fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(1000000000)));
  CaptureDevices devices;
  Dos dos({{'C', "/", ""}}, 2, devices);
  const std::string from = disk.str() + "/moved.txt";
  const std::string to = memory.str() + "/moved.txt";
  ASSERT_EQ(dos.rename(from, to), dos_error::none);
  EXPECT_FALSE(disk.exists("moved.txt"));
  EXPECT_EQ(memory.read("moved.txt"), "payload");
  EXPECT_EQ(
      fs::last_write_time(memory.path() / "moved.txt"),
      fs::file_time_type::clock::from_sys(std::chrono::system_clock::from_time_t(1000000000)));
  memory.make_dir("dir");
  // A directory is not copied across file systems: the move is refused and the directory stays.
  EXPECT_EQ(dos.rename(memory.str() + "/dir", disk.str() + "/dir"), dos_error::not_same_device);
  EXPECT_TRUE(memory.exists("dir"));
}

TEST_F(DosFiles, DeleteRemovesAFileByAlias) {
  c.write("a long name.txt", "x");
  // ALONGN~1.TXT is the alias of a long name.txt; a device name cannot be deleted.
  EXPECT_EQ(dos.delete_file("ALONGN~1.TXT"), dos_error::none);
  EXPECT_FALSE(c.exists("a long name.txt"));
  EXPECT_EQ(dos.delete_file("LPT1"), dos_error::access_denied);
}

TEST_F(DosFiles, FreeSpaceIsReportedPerDrive) {
  DiskSpace space;
  ASSERT_EQ(dos.free_space(2, space), dos_error::none);
  EXPECT_GT(space.total_bytes, 0u);
  EXPECT_LE(space.free_bytes, space.total_bytes);
  // Drive 2 reports figures, while drive 7 is refused as invalid.
  EXPECT_EQ(dos.free_space(7, space), dos_error::invalid_drive);
  // A current directory removed behind the program's back still leaves the drive's figures.
  ASSERT_EQ(dos.make_directory("GONE"), dos_error::none);
  ASSERT_EQ(dos.change_directory("GONE"), dos_error::none);
  // The directory is removed behind the Dos object's back, so the current directory no longer
  // exists on disk.
  std::filesystem::remove(c.path() / "GONE");
  EXPECT_EQ(dos.free_space(2, space), dos_error::none);
}

TEST(DosErrors, ErrnoBecomesTheDosCode) {
  const std::pair<int, DosError> cases[] = {
      {ENOENT, dos_error::file_not_found},   {ENOTDIR, dos_error::path_not_found},
      {EACCES, dos_error::access_denied},    {EPERM, dos_error::access_denied},
      {ENOTEMPTY, dos_error::access_denied}, {EEXIST, dos_error::file_exists},
      {ENOSPC, dos_error::disk_full},        {EMFILE, dos_error::too_many_open_files},
      {EBADF, dos_error::invalid_handle},    {EROFS, dos_error::write_protected},
      {EXDEV, dos_error::not_same_device},   {EIO, dos_error::general_failure},
      {ENXIO, dos_error::not_ready},
  };
  for (const auto& [error_number, code] : cases) {
    // ENOTEMPTY maps to access_denied, which is why removing a non-empty directory fails that way
    // in the first test.
    EXPECT_EQ(dos_error_from_errno(error_number), code) << error_number;
  }
}

}  // namespace
}  // namespace lorvane::platform::testing
