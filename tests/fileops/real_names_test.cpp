// Names on the screen stand for real Linux names: a short name keeps meaning its file while
// others go, copies and moves take the real name, and typed names beyond ASCII are UTF-8.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileops_fixture.h"

namespace lorvane::fileops {
namespace {

namespace fs = std::filesystem;

const std::string first = "LONGFI~1.TXT";
const std::string second = "LONGFI~2.TXT";

std::string long_name(char letter) {
  return std::string("long file ") + letter + ".txt";
}

enum class Command : std::uint8_t { delete_tagged, move_to_d, move_to_sub, delete_entry_twice };

class LongNamesTest : public FileOpsTest, public ::testing::WithParamInterface<Command> {
 protected:
  // C:\ holds "long file a.txt" to "long file d.txt", shown as LONGFI~1.TXT to LONGFI~4.TXT.
  void SetUp() override {
    for (const char letter : std::string("abcd")) {
      machine.write_file('C', long_name(letter), std::string(1, letter));
    }
    make_dir('C', "SUB");
    rebuild();
  }
};

// The first two entries are deleted or moved, one after the other, and no other.
TEST_P(LongNamesTest, TheFirstTwoAreTheFilesThatGo) {
  switch (GetParam()) {
    case Command::delete_tagged:
      tag({first, second});
      machine.press("y");
      delete_tagged(p);
      break;
    case Command::move_to_d:
      tag({first, second});
      copy_to("d:", true);
      break;
    case Command::move_to_sub:
      tag({first, second});
      copy_to("\\sub", true);
      break;
    case Command::delete_entry_twice:
      for (const std::string& name : {first, second}) {
        point_at(name);
        machine.press("y");
        delete_entry(p);
        EXPECT_EQ(marker_of(name), browser::marker::deleted);
      }
      break;
  }
  EXPECT_FALSE(fs_exists(long_name('a')));
  EXPECT_FALSE(fs_exists(long_name('b')));
  EXPECT_EQ(machine.read_file('C', long_name('c')), "c");
  EXPECT_EQ(machine.read_file('C', long_name('d')), "d");
  // A move keeps the real names.
  if (GetParam() == Command::move_to_d) {
    EXPECT_EQ(machine.read_file('D', long_name('a')), "a");
    EXPECT_EQ(machine.read_file('D', long_name('b')), "b");
  }
  if (GetParam() == Command::move_to_sub) {
    EXPECT_EQ(machine.read_file('C', "SUB/" + long_name('a')), "a");
    EXPECT_EQ(machine.read_file('C', "SUB/" + long_name('b')), "b");
  }
}

INSTANTIATE_TEST_SUITE_P(Commands, LongNamesTest,
                         ::testing::Values(Command::delete_tagged, Command::move_to_d,
                                           Command::move_to_sub, Command::delete_entry_twice));

// D:\ holds other long names, one of them the real name of a source, and a name that differs
// from a source's only in case: only the same real name is asked about and replaced.
TEST_F(FileOpsTest, CopiesTakeTheRealNameAndAskOnlyWhenItIsTaken) {
  machine.write_file('C', long_name('a'), "a");
  machine.write_file('C', long_name('b'), "b");
  machine.write_file('C', "Notes.txt", "notes");
  machine.write_file('D', long_name('z'), "z");
  machine.write_file('D', long_name('b'), "old b");
  machine.write_file('D', "NOTES.TXT", "other notes");
  rebuild();
  tag({first, second, "NOTES.TXT"});
  machine.type("d:");
  machine.press("Enter");
  machine.start([&] { run_copy(false); });
  EXPECT_EQ(machine.text(6, 9, 30), " File Exist!  Overwrite? (y/n)") << machine.screen_dump();
  machine.press("y");
  machine.settle();
  ASSERT_TRUE(machine.program_finished()) << machine.screen_dump();
  EXPECT_EQ(machine.read_file('D', long_name('a')), "a");
  EXPECT_EQ(machine.read_file('D', long_name('b')), "b");
  EXPECT_EQ(machine.read_file('D', long_name('z')), "z");
  EXPECT_EQ(machine.read_file('D', "Notes.txt"), "notes");
  EXPECT_EQ(machine.read_file('D', "NOTES.TXT"), "other notes");
  EXPECT_EQ(std::distance(fs::directory_iterator(machine.drive_root('D')), {}), 5);
}

// D: holds 1,000 bytes and is reached as C:\SMALL too, as a small file system mounted there.
class MountedSmallDriveTest : public FileOpsTest, public ::testing::WithParamInterface<bool> {
 protected:
  MountedSmallDriveTest() : FileOpsTest(fileops_options({{'D', 1000}})) {}
  void SetUp() override {
    fs::create_directory_symlink(machine.drive_root('D'), path_of('C', "SMALL"));
    machine.write_file('C', "BIG.TXT", std::string(3000, 'n'));
    machine.write_file('D', "BIG.TXT", std::string(500, 'o'));
    machine.write_file('D', "FILL.BIN", std::string(400, 'f'));
    machine.write_file('C', "NEW.TXT", std::string(2000, 'w'));
    rebuild();
  }
};

// A copy onto the older, smaller file asks, finds no room there and leaves it whole; a move says
// there is no room without asking, whether the file is there or not.
TEST_P(MountedSmallDriveTest, NoRoomThereKeepsEveryFileWhole) {
  const bool move = GetParam();
  tag({"BIG.TXT", "NEW.TXT"});
  copy_to("\\small", move, move ? std::vector<std::string>{} : std::vector<std::string>{"y"});
  EXPECT_EQ(machine.read_file('D', "BIG.TXT"), std::string(500, 'o'));
  EXPECT_EQ(machine.read_file('C', "BIG.TXT"), std::string(3000, 'n'));
  EXPECT_EQ(machine.read_file('C', "NEW.TXT"), std::string(2000, 'w'));
  EXPECT_FALSE(machine.file_exists('D', "NEW.TXT"));
  EXPECT_TRUE(tagged("BIG.TXT"));
  EXPECT_TRUE(tagged("NEW.TXT"));
  EXPECT_EQ(beeps(), std::vector(2, warning));
  EXPECT_EQ(p.file_ops.ran_out_of_space, !move);  // a copy of a new file runs into the limit
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(CopyAndMove, MountedSmallDriveTest, ::testing::Bool());

// 0x82 is how the keyboard gives e acute, 0x8B i diaeresis.
TEST_F(FileOpsTest, TypedNamesBeyondAsciiAreUtf8Names) {
  machine.write_file('C', "a.txt", "a");
  make_dir('C', "caf\xC3\xA9");
  rebuild();
  point_at("A.TXT");
  machine.type("na\x8Bve.txt");
  machine.press("Enter");
  rename_entry(p);
  EXPECT_EQ(machine.read_file('C', "na\xC3\xAFve.txt"), "a");

  machine.type("r\x82sum\x82");
  machine.press("Enter");
  make_directory(p);
  EXPECT_TRUE(fs::is_directory(path_of('C', "r\xC3\xA9sum\xC3\xA9")));

  rebuild();
  tag({"NA_VE~1.TXT"});
  copy_to("\\CAF\x82");
  EXPECT_EQ(machine.read_file('C', "caf\xC3\xA9/na\xC3\xAFve.txt"), "a");
  EXPECT_TRUE(beeps().empty());
}

}  // namespace
}  // namespace lorvane::fileops
