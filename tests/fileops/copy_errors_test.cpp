// Copies that do not fit, and copies that meet a write or read error.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileops_fixture.h"

namespace lorvane::fileops {
namespace {

namespace fs = std::filesystem;

// D:'s capacity in bytes; leave_free fills up to it.
constexpr std::uint64_t limit = 10000;

// D: holds at most 10,000 bytes.
class SmallDriveTest : public FileOpsTest {
 protected:
  // The fixture is built with D: capped at limit bytes.
  SmallDriveTest() : FileOpsTest(fileops_options({{'D', limit}})) {}

  // Fills D: so that `free` bytes are left.
  void leave_free(std::uint64_t free, std::uint64_t held_elsewhere) {
    // The filler takes everything but free and what other files on D: already hold: free 100 with
    // a 2,900-byte old file gives 7,000 bytes of filler. free plus held_elsewhere must not exceed
    // limit, or the unsigned subtraction wraps.
    machine.write_file('D', "FILL.BIN", std::string(limit - free - held_elsewhere, 'f'));
  }
};

// existing is the size of the old D:\A.TXT; replaced says whether the 3,000-byte source is
// expected to take its place.
struct Overwrite {
  std::size_t existing;
  bool replaced;
};

class NearlyFullTest : public SmallDriveTest, public ::testing::WithParamInterface<Overwrite> {};

// 3,000 bytes onto an existing file with 100 bytes free: the old file's room counts as free.
TEST_P(NearlyFullTest, OverwriteNeedsRoomOnlyForWhatTheSourceAdds) {
  // 'b' bytes keep the old file's content distinguishable from the 'a' source when the result is
  // read back.
  const std::string old(GetParam().existing, 'b');
  machine.write_file('C', "A.TXT", std::string(3000, 'a'));
  machine.write_file('D', "A.TXT", old);
  leave_free(100, old.size());
  rebuild();
  tag({"A.TXT"});
  copy_to("d:", false, {"y"});
  EXPECT_EQ(machine.read_file('D', "A.TXT"), GetParam().replaced ? std::string(3000, 'a') : old);
  EXPECT_EQ(tagged("A.TXT"), !GetParam().replaced);
  EXPECT_EQ(beeps(),
            GetParam().replaced ? std::vector<platform::BeepKind>{} : std::vector{warning});
  // Even when the copy is refused for want of room, no disk-full notice is pending.
  EXPECT_FALSE(p.file_ops.ran_out_of_space);
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

// 3,000 existing plus 100 free leaves room for the whole source; 2,900 plus 100 is exactly 3,000
// and still fits; 2,899 plus 100 is 2,999, one byte short, so the old file stays, stays tagged and
// one warning beep sounds.
INSTANTIATE_TEST_SUITE_P(Sizes, NearlyFullTest,
                         ::testing::Values(Overwrite{3000, true}, Overwrite{2900, true},
                                           Overwrite{2899, false}, Overwrite{1000, false}));

TEST_F(SmallDriveTest, ACopyThatDoesNotFitIsRemovedAndTheNextFileGoesOn) {
  // 12,000 bytes exceed D:'s whole 10,000, so BIG.TXT cannot fit however empty the drive is, while
  // SMALL.TXT fits once the partial BIG.TXT is removed.
  machine.write_file('C', "BIG.TXT", std::string(12000, 'x'));
  machine.write_file('C', "SMALL.TXT", "small");
  rebuild();
  tag({"BIG.TXT", "SMALL.TXT"});
  copy_to("d:");
  EXPECT_FALSE(machine.file_exists('D', "BIG.TXT"));
  EXPECT_EQ(machine.read_file('D', "SMALL.TXT"), "small");
  EXPECT_TRUE(tagged("BIG.TXT"));
  EXPECT_FALSE(tagged("SMALL.TXT"));
  // One warning, for BIG.TXT alone.
  EXPECT_EQ(beeps(), std::vector{warning});
  // The last file begun fitted: no disk-full notice.
  EXPECT_FALSE(p.file_ops.ran_out_of_space);
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

TEST_F(SmallDriveTest, AMoveThatDoesNotFitKeepsItsSourceAndTellsTheDiskIsFull) {
  const std::string big(12000, 'x');
  machine.write_file('C', "BIG.TXT", big);
  rebuild();
  tag({"BIG.TXT"});
  copy_to("d:", true);
  EXPECT_EQ(machine.read_file('C', "BIG.TXT"), big);
  EXPECT_FALSE(machine.file_exists('D', "BIG.TXT"));
  EXPECT_TRUE(tagged("BIG.TXT"));
  ASSERT_TRUE(p.file_ops.ran_out_of_space);

  // The screen is taken before the notice so that, after Enter, the box is shown to leave every
  // cell as it was.
  const auto before = cells();
  machine.start([&] { show_disk_full(p); });
  EXPECT_EQ(machine.text(2, 4, 30), " DISK FULL! Save not complete.");
  machine.press("Enter");
  machine.settle();
  ASSERT_TRUE(machine.program_finished());
  EXPECT_EQ(cells(), before);
}

struct SparseTarget {
  // "\small" is a path on the current drive C:, so it reaches D:'s root through the link made
  // below.
  const char* typed;  // where C:\A.TXT goes; C:\SMALL is D: reached through a link
  bool move;
};

class SparseTargetTest : public SmallDriveTest,
                         public ::testing::WithParamInterface<SparseTarget> {};

// D:\A.TXT is 50,000 bytes long and holds no block of the disk, so replacing it frees nothing:
// 3,000 bytes with 1,000 free do not fit, and the old file stays as it was.
TEST_P(SparseTargetTest, AnOldFileIsCountedByWhatItHolds) {
  const std::string source(3000, 'a');
  machine.write_file('C', "A.TXT", source);
  machine.write_file('D', "A.TXT", "");
  // Growing the file with resize_file writes no data, so D:\A.TXT reports 50,000 bytes while the
  // drive's free space still counts none of them.
  fs::resize_file(path_of('D', "A.TXT"), 50000);
  // Nothing else is counted as held, so the filler is 9,000 bytes and 1,000 stay free.
  leave_free(1000, 0);
  fs::create_directory_symlink(machine.drive_root('D'), path_of('C', "SMALL"));
  rebuild();
  tag({"A.TXT"});
  copy_to(GetParam().typed, GetParam().move, {"y"});
  ASSERT_TRUE(machine.file_exists('D', "A.TXT"));
  // The size is still 50,000, so the old file was neither replaced nor cut short.
  EXPECT_EQ(fs::file_size(path_of('D', "A.TXT")), 50000u);
  EXPECT_EQ(machine.read_file('C', "A.TXT"), source);
  EXPECT_TRUE(tagged("A.TXT"));
  EXPECT_EQ(beeps(), std::vector{warning});
  EXPECT_FALSE(p.file_ops.ran_out_of_space);
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CopyAndMoves, SparseTargetTest,
                         ::testing::Values(SparseTarget{"d:", false}, SparseTarget{"d:", true},
                                           SparseTarget{"\\small", true}));

enum class Given : std::uint8_t {
  plain,
  read_only_target,  // D:\A.TXT exists read-only and is to be overwritten
  one_handle_left,   // the source opens, the copy cannot be created
  no_handle_left,    // not even the source opens
};

struct TransferError {
  const char* typed;
  Given given;
  bool move;
  const char* text;
  const char* key;  // ends the box
};

class TransferErrorTest : public FileOpsTest,
                          public ::testing::WithParamInterface<TransferError> {};

TEST_P(TransferErrorTest, IsToldAndEndsTheCommand) {
  const Given given = GetParam().given;
  machine.write_file('C', "A.TXT", "alpha");
  machine.write_file('C', "B.TXT", "beta");
  if (given == Given::read_only_target) {
    machine.write_file('D', "A.TXT", "old");
    make_read_only('D', "A.TXT");
  }
  rebuild();
  tag({"A.TXT", "B.TXT"});
  std::vector<platform::DosHandle> held;
  // Handles on /dev/null are opened until the count reaches 15 minus left: 14 for one_handle_left,
  // 15 for no_handle_left; for the other cases the loop does not run.
  const std::size_t left = given == Given::one_handle_left ? 1 : 0;
  while ((given == Given::one_handle_left || given == Given::no_handle_left) &&
         machine.dos().open_handle_count() < 15 - left) {
    platform::DosHandle handle = 0;
    ASSERT_EQ(machine.dos().open("/dev/null", platform::OpenMode::read, handle),
              platform::dos_error::none);
    held.push_back(handle);
  }
  machine.type(GetParam().typed);
  machine.press("Enter");
  // Pressed ahead of run_copy, for the overwrite question that only the read-only target raises.
  if (given == Given::read_only_target) machine.press("y");
  machine.start([&] { run_copy(GetParam().move); });
  const std::string text = GetParam().text;
  // The box text is compared from row 2, column 3, over exactly its own length, trailing spaces
  // included.
  EXPECT_EQ(machine.text(2, 3, static_cast<int>(text.size())), text) << machine.screen_dump();
  machine.press(GetParam().key);
  machine.settle();
  ASSERT_TRUE(machine.program_finished());
  // The held handles are closed first, so any handle still open afterwards was left by the command
  // itself.
  for (const platform::DosHandle handle : held) machine.dos().close(handle);
  EXPECT_EQ(machine.read_file('C', "A.TXT"), "alpha");
  EXPECT_TRUE(tagged("A.TXT"));
  EXPECT_TRUE(tagged("B.TXT"));
  // The error ends the whole command: B.TXT is never copied, and both files stay tagged.
  EXPECT_FALSE(machine.file_exists('D', "B.TXT"));
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

constexpr const char* write_error = "WRITE ERROR!  Disk in drive? ";
constexpr const char* write_protect = "WRITE PROTECT ON / Too many Files";

// Each error kind is run as a copy and as a move, except no_handle_left, whose box offers next
// file or quit and is ended with q.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TransferErrorTest,
    ::testing::Values(TransferError{"q:\\", Given::plain, false, write_error, "Enter"},
                      TransferError{"q:\\", Given::plain, true, write_error, "Enter"},
                      TransferError{"d:", Given::read_only_target, false, write_protect, "Enter"},
                      TransferError{"d:", Given::read_only_target, true, write_protect, "Enter"},
                      TransferError{"d:", Given::one_handle_left, false, write_protect, "Enter"},
                      TransferError{"d:", Given::one_handle_left, true, write_protect, "Enter"},
                      TransferError{"d:", Given::no_handle_left, false,
                                    "Too many open files [N]ext file   [Q]uit", "q"}));

// A read-only source cannot be deleted: moved to another drive, it is copied and not moved, and
// the next file goes on.
TEST_F(FileOpsTest, AMoveThatCannotRemoveItsSourceLeavesItTagged) {
  machine.write_file('C', "A.TXT", "alpha");
  machine.write_file('C', "B.TXT", "beta");
  make_read_only('C', "A.TXT");
  rebuild();
  tag({"A.TXT", "B.TXT"});
  copy_to("d:", true);
  EXPECT_EQ(machine.read_file('C', "A.TXT"), "alpha");
  EXPECT_EQ(machine.read_file('D', "A.TXT"), "alpha");
  EXPECT_TRUE(tagged("A.TXT"));
  EXPECT_FALSE(machine.file_exists('C', "B.TXT"));
  EXPECT_EQ(machine.read_file('D', "B.TXT"), "beta");
  EXPECT_FALSE(tagged("B.TXT"));
  EXPECT_EQ(beeps(), std::vector{warning});
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

class ReadErrorTest : public FileOpsTest, public ::testing::WithParamInterface<bool> {};

// A source whose reading fails part way: /proc/self/mem cannot be read at address 0.
TEST_P(ReadErrorTest, LeavesNoPartialCopyAndKeepsTheSource) {
  // The link is followed when the source is read, so the failure comes from /proc/self/mem, while
  // the test later checks that the link itself is still there.
  fs::create_symlink("/proc/self/mem", path_of('C', "BAD.TXT"));
  rebuild();
  tag({"BAD.TXT"});
  machine.type("d:");
  machine.press("Enter");
  machine.start([&] { run_copy(GetParam()); });
  EXPECT_EQ(machine.text(2, 3, 28), "READ ERROR!  Disk in drive? ") << machine.screen_dump();
  machine.press("Enter");
  machine.settle();
  ASSERT_TRUE(machine.program_finished());
  EXPECT_FALSE(machine.file_exists('D', "BAD.TXT"));
  EXPECT_TRUE(fs::is_symlink(path_of('C', "BAD.TXT")));
  EXPECT_TRUE(tagged("BAD.TXT"));
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

// false runs a copy and true a move.
INSTANTIATE_TEST_SUITE_P(CopyAndMove, ReadErrorTest, ::testing::Bool());

}  // namespace
}  // namespace lorvane::fileops
