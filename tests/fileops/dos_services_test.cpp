// What the file operations need from the DOS services: a drive that fills up at a byte limit,
// and telling whether two paths lead to the same file.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_machine/test_machine.h"

namespace lorvane::platform {
namespace {

namespace fs = std::filesystem;

class DosServicesTest : public ::testing::Test {
 protected:
  DosServicesTest() : machine(options()) {}
  static TestMachineOptions options() {
    TestMachineOptions options;
    options.byte_limits = {{'D', 1000}};
    return options;
  }
  std::size_t write(const std::string& path, std::size_t count) {
    DosHandle handle = 0;
    EXPECT_EQ(dos().create(path, 0, handle), dos_error::none);
    const std::string bytes(count, 'x');
    std::size_t done = 0;
    EXPECT_EQ(dos().write(handle, bytes.data(), bytes.size(), done), dos_error::none);
    EXPECT_EQ(dos().close(handle), dos_error::none);
    return done;
  }
  std::uint64_t free_on(int drive) {
    DiskSpace space;
    EXPECT_EQ(dos().free_space(drive, space), dos_error::none);
    return space.free_bytes;
  }
  Dos& dos() { return machine.dos(); }

  TestMachine machine;
};

TEST_F(DosServicesTest, WritesStopAtTheLimitWithAShortCount) {
  EXPECT_EQ(free_on(3), 1000u);
  machine.write_file('D', "SUB/HELD.BIN", std::string(300, 'h'));
  EXPECT_EQ(free_on(3), 700u);
  // A sparse file holds only its blocks, whatever its length.
  machine.write_file('D', "SPARSE.BIN", "");
  fs::resize_file(fs::path(machine.drive_root('D')) / "SPARSE.BIN", 100000);
  EXPECT_EQ(free_on(3), 700u);
  EXPECT_EQ(write("D:\\A.BIN", 500), 500u);
  EXPECT_EQ(write("D:\\B.BIN", 500), 200u);
  EXPECT_EQ(fs::file_size(fs::path(machine.drive_root('D')) / "B.BIN"), 200u);
  EXPECT_EQ(free_on(3), 0u);
  // Rewriting a file in place needs no room; emptying one gives its room back.
  EXPECT_EQ(write("D:\\A.BIN", 500), 500u);
  EXPECT_EQ(write("D:\\B.BIN", 0), 0u);
  EXPECT_EQ(free_on(3), 200u);
  // C: has no limit.
  EXPECT_EQ(write("C:\\BIG.BIN", 5000), 5000u);
  EXPECT_GT(free_on(2), 1000u);
}

// D: (1,000 bytes) reached as C:\SMALL through a link, as a small file system mounted below C:.
TEST_F(DosServicesTest, TheLimitGoesWithItsDirectoryWhateverPathReachesIt) {
  fs::create_directory_symlink(machine.drive_root('D'),
                               fs::path(machine.drive_root('C')) / "SMALL");
  DiskSpace space;
  ASSERT_EQ(dos().free_space("C:\\SMALL\\", space), dos_error::none);
  EXPECT_EQ(space.free_bytes, 1000u);
  EXPECT_EQ(write("C:\\SMALL\\A.BIN", 600), 600u);
  EXPECT_EQ(free_on(3), 400u);
  ASSERT_EQ(dos().free_space("\\small", space), dos_error::none);
  EXPECT_EQ(space.free_bytes, 400u);
  ASSERT_EQ(dos().free_space("C:\\", space), dos_error::none);
  EXPECT_GT(space.free_bytes, 1000u);
  EXPECT_GT(free_on(2), 1000u);

  // A move onto it is a copy that must fit; one that does not leaves the file where it was.
  machine.write_file('C', "BIG.BIN", std::string(500, 'b'));
  machine.write_file('C', "FITS.BIN", std::string(300, 'f'));
  EXPECT_EQ(dos().rename("BIG.BIN", "SMALL\\BIG.BIN"), dos_error::disk_full);
  EXPECT_EQ(machine.read_file('C', "BIG.BIN"), std::string(500, 'b'));
  EXPECT_FALSE(machine.file_exists('D', "BIG.BIN"));
  const HostPath target{machine.drive_root('D') + "/fits.bin"};
  EXPECT_EQ(dos().rename("FITS.BIN", target), dos_error::none);
  EXPECT_EQ(machine.read_file('D', "fits.bin"), std::string(300, 'f'));
  EXPECT_FALSE(machine.file_exists('C', "FITS.BIN"));
  EXPECT_EQ(free_on(3), 100u);
}

TEST_F(DosServicesTest, SameFileFollowsDotsLinksAndOtherDrives) {
  machine.write_file('C', "WORK/A.TXT", "a");
  machine.write_file('C', "WORK/B.TXT", "b");
  const fs::path c = machine.drive_root('C');
  const fs::path d = machine.drive_root('D');
  fs::create_directory_symlink(c / "WORK", c / "LINK");
  fs::create_directory_symlink(c / "WORK", d / "CWORK");
  ASSERT_EQ(::link((c / "WORK/A.TXT").c_str(), (c / "HARD.TXT").c_str()), 0);
  ASSERT_EQ(dos().change_directory("\\WORK"), dos_error::none);

  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"A.TXT", "\\work\\a.txt", true},
      {"A.TXT", "C:\\LINK\\A.TXT", true},
      {"A.TXT", "D:\\CWORK\\A.TXT", true},
      {"A.TXT", "\\HARD.TXT", true},
      {"A.TXT", "..\\work\\.\\A.TXT", true},
      {"A.TXT", "B.TXT", false},
      {"\\WORK\\", ".", true},
      {"\\WORK\\", "\\LINK\\", true},
      {"\\WORK\\", "D:\\CWORK", true},
      {"\\WORK\\", "\\", false},
      {"\\WORK\\", "D:\\", false},
  };
  for (const Case& k : cases) {
    bool same = !k.same;
    EXPECT_EQ(dos().same_file(k.a, k.b, same), dos_error::none) << k.a << " " << k.b;
    EXPECT_EQ(same, k.same) << k.a << " " << k.b;
  }
  bool same = true;
  EXPECT_EQ(dos().same_file("A.TXT", "NONE.TXT", same), dos_error::file_not_found);
  EXPECT_FALSE(same);
  EXPECT_EQ(dos().same_file("\\NOWHERE\\A.TXT", "A.TXT", same), dos_error::path_not_found);
}

TEST_F(DosServicesTest, TransferTellsReadFromWriteAndStopsShortOnAFullDisk) {
  machine.write_file('C', "SRC.BIN", std::string(150000, 's'));
  const auto open = [&](std::string_view path, OpenMode mode) {
    DosHandle handle = 0;
    EXPECT_EQ(dos().open(path, mode, handle), dos_error::none) << path;
    return handle;
  };
  const auto create = [&](std::string_view path) {
    DosHandle handle = 0;
    EXPECT_EQ(dos().create(path, 0, handle), dos_error::none) << path;
    return handle;
  };
  struct Case {
    const char* target;  // created, or a Linux path opened for writing
    std::vector<std::size_t> read;
    std::vector<std::size_t> written;
  };
  // Transfers of 100,000 bytes: C: copies inside the system; D: (with its limit) and the devices
  // go through a buffer smaller than that.
  const Case cases[] = {
      {"C:\\OUT.BIN", {100000, 50000, 0}, {100000, 50000, 0}},
      {"/dev/null", {100000, 50000, 0}, {100000, 50000, 0}},
      {"D:\\OUT.BIN", {65536}, {1000}},
      {"/dev/full", {65536}, {0}},
  };
  for (const Case& c : cases) {
    const DosHandle from = open("C:\\SRC.BIN", OpenMode::read);
    const DosHandle to = c.target[0] == '/' ? open(c.target, OpenMode::write) : create(c.target);
    for (std::size_t i = 0; i < c.read.size(); ++i) {
      const TransferResult moved = dos().transfer(from, to, 100000);
      EXPECT_EQ(moved.read_error, dos_error::none) << c.target;
      EXPECT_EQ(moved.write_error, dos_error::none) << c.target;
      EXPECT_EQ(moved.read, c.read[i]) << c.target << " transfer " << i;
      EXPECT_EQ(moved.written, c.written[i]) << c.target << " transfer " << i;
    }
    dos().close(from);
    dos().close(to);
  }
  EXPECT_EQ(machine.read_file('C', "OUT.BIN"), std::string(150000, 's'));

  // Reading /proc/self/mem from its start fails; a handle opened for reading takes no writes.
  fs::create_symlink("/proc/self/mem", fs::path(machine.drive_root('C')) / "MEM.BIN");
  const DosHandle mem = open("MEM.BIN", OpenMode::read);
  const DosHandle out = create("C:\\OUT2.BIN");
  EXPECT_NE(dos().transfer(mem, out, 10000).read_error, dos_error::none);
  const TransferResult wrong_way = dos().transfer(out, mem, 10000);
  EXPECT_EQ(wrong_way.write_error, dos_error::access_denied);
  EXPECT_EQ(wrong_way.read, 0u);
  EXPECT_EQ(dos().transfer(99, out, 10000).read_error, dos_error::invalid_handle);
  dos().close(mem);
  dos().close(out);
  EXPECT_EQ(dos().open_handle_count(), 0u);
}

}  // namespace
}  // namespace lorvane::platform
