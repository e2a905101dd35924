// Copy and move of the tagged files: destinations, self-copies, overwrites, full disks, dates,
// errors and Esc.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileops_fixture.h"

namespace lorvane::fileops {
namespace {

namespace fs = std::filesystem;

// C:\WORK holds A.TXT with an old date; C:\DOCS, C:\WORK\DOCS and D:\SUB are empty.
class CopyTest : public FileOpsTest {
 protected:
  // The file is stamped with old_date and old_time so that a kept stamp can be told from the time
  // of copying. The tag is set last, after entering \WORK, where A.TXT is listed.
  void SetUp() override {
    machine.write_file('C', "WORK/A.TXT", "alpha");
    machine.set_file_stamp('C', "WORK/A.TXT", old_date, old_time);
    make_dir('C', "DOCS");
    make_dir('C', "WORK/DOCS");
    make_dir('D', "SUB");
    enter("\\WORK");
    tag({"A.TXT"});
  }

  // Where copies of A.TXT are, of the places a destination could have led to.
  std::vector<std::string> copies() const {
    // Each place is written as drive, colon, path. For "D:SUB/A.TXT", text[0] gives 'D' and
    // substr(2) gives "SUB/A.TXT". Matches come back in list order, so a test that compares
    // against a one-element vector fails on a copy that lands in two places or in none. The source
    // C:WORK/A.TXT is not on the list, so it never counts as a copy.
    std::vector<std::string> found;
    for (const char* place :
         {"C:A.TXT", "C:DOCS/A.TXT", "C:WORK/DOCS/A.TXT", "D:A.TXT", "D:SUB/A.TXT"}) {
      const std::string text = place;
      if (machine.file_exists(text[0], text.substr(2))) found.push_back(text);
    }
    return found;
  }
};

// typed is what is entered at the destination prompt. lands is the single place the copy must
// reach, in the form that copies() returns.
struct Destination {
  const char* typed;
  const char* lands;  // drive, colon, path below the root
};

class DestinationTest : public CopyTest, public ::testing::WithParamInterface<Destination> {};

// ASSERT stops the test before the later reads run against a place that holds no copy, and the
// screen dump shows the reason. With new_copy_date left at its fixture value, the copy must carry
// the source's old date and time, and the tag is dropped once the file is done.
TEST_P(DestinationTest, FixedUpAndCopiedWithItsDate) {
  copy_to(GetParam().typed);
  ASSERT_EQ(copies(), std::vector<std::string>{GetParam().lands}) << machine.screen_dump();
  const std::string lands = GetParam().lands;
  EXPECT_EQ(machine.read_file(lands[0], lands.substr(2)), "alpha");
  EXPECT_EQ(machine.read_file('C', "WORK/A.TXT"), "alpha");
  EXPECT_FALSE(tagged("A.TXT"));
  // The DOS path is rebuilt from lands: "D:SUB/A.TXT" becomes "D:" + "\\" + "SUB/A.TXT".
  const platform::DosStamp stamp = stamp_of(lands.substr(0, 2) + "\\" + lands.substr(2));
  EXPECT_EQ(stamp.date, old_stamp().date);
  EXPECT_EQ(stamp.time, old_stamp().time);
  EXPECT_FALSE(p.run.rescan_request);  // a copy leaves the current directory as it was
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
  EXPECT_EQ(p.settings.copy_in_progress, 0);
  EXPECT_TRUE(beeps().empty());
}

// The cases vary the case of the letters, the trailing backslash and the drive letter. "c:docs"
// names a drive but no leading backslash, yet it still reaches C:\DOCS.
INSTANTIATE_TEST_SUITE_P(
    Typed, DestinationTest,
    ::testing::Values(Destination{"d:", "D:A.TXT"}, Destination{"d:\\sub", "D:SUB/A.TXT"},
                      Destination{"D:SUB\\", "D:SUB/A.TXT"},
                      // Without a drive the path counts from the root, not from \WORK.
                      Destination{"DOCS", "C:DOCS/A.TXT"}, Destination{"docs\\", "C:DOCS/A.TXT"},
                      Destination{"c:docs", "C:DOCS/A.TXT"},
                      Destination{"\\work\\docs", "C:WORK/DOCS/A.TXT"}));

// typed is the destination entered at the prompt; move chooses a move instead of a copy.
struct SelfCopy {
  const char* typed;
  bool move;
};

// The current directory typed in many forms: refused before anything is written.
class SelfCopyTest : public CopyTest, public ::testing::WithParamInterface<SelfCopy> {
 protected:
  // SUB and the two directory links are made before the base SetUp enters \WORK. SUB lets
  // "\work\sub\.." resolve back to \WORK. \LINK on C: and \CWORK on D: reach \WORK by other paths.
  void SetUp() override {
    make_dir('C', "WORK/SUB");
    fs::create_directory_symlink(path_of('C', "WORK"), path_of('C', "LINK"));
    fs::create_directory_symlink(path_of('C', "WORK"), path_of('D', "CWORK"));
    CopyTest::SetUp();
  }
};

// Every form must give exactly one warning beep, keep the tag, and leave all copies() places
// empty. For a move, the source must also stay where it is.
TEST_P(SelfCopyTest, IsRefusedAndTheSourceIsKept) {
  copy_to(GetParam().typed, GetParam().move);
  EXPECT_EQ(machine.read_file('C', "WORK/A.TXT"), "alpha");
  EXPECT_EQ(beeps(), std::vector{warning});
  EXPECT_TRUE(tagged("A.TXT"));
  EXPECT_EQ(copies(), std::vector<std::string>{});
  EXPECT_FALSE(p.run.rescan_request);
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

// The forms cover case, a trailing backslash, a path without a leading backslash, a drive letter,
// ".." and "." components, and directory links on C: and across on D:. Moves are tried with a
// subset.
INSTANTIATE_TEST_SUITE_P(Forms, SelfCopyTest,
                         ::testing::Values(SelfCopy{"\\work", false}, SelfCopy{"\\WORK\\", false},
                                           SelfCopy{"work", false}, SelfCopy{"c:\\work", false},
                                           SelfCopy{"C:WORK\\", false},
                                           SelfCopy{"\\work\\sub\\..", false},
                                           SelfCopy{"\\.\\work", false}, SelfCopy{"\\link", false},
                                           SelfCopy{"c:\\link\\", false},
                                           SelfCopy{"d:\\cwork", false}, SelfCopy{"\\work\\", true},
                                           SelfCopy{"\\work\\sub\\..", true},
                                           SelfCopy{"\\link", true}, SelfCopy{"d:\\cwork", true}));

// The hard link makes C:\DOCS\A.TXT the same file as the source under another name. Both the copy
// and the move to \docs must be refused. That gives two warnings; the root self-copy of R.TXT to
// "c:" adds the third.
TEST_F(CopyTest, SelfCopyAtTheRootAndThroughAHardLinkIsRefused) {
  machine.write_file('C', "R.TXT", "root");
  ASSERT_EQ(::link(path_of('C', "WORK/A.TXT").c_str(), path_of('C', "DOCS/A.TXT").c_str()), 0);
  for (const bool move : {false, true}) {
    copy_to("\\docs", move);
    EXPECT_EQ(machine.read_file('C', "WORK/A.TXT"), "alpha");
    EXPECT_TRUE(machine.file_exists('C', "DOCS/A.TXT"));
    EXPECT_TRUE(tagged("A.TXT"));
  }
  enter("\\");
  tag({"R.TXT"});
  copy_to("c:");
  EXPECT_EQ(machine.read_file('C', "R.TXT"), "root");
  EXPECT_TRUE(tagged("R.TXT"));
  EXPECT_EQ(beeps(), std::vector(3, warning));
}

// An empty destination is taken as abandoning the copy: no beep, the tag stays, and
// copy_in_progress is back at 0.
TEST_F(CopyTest, EmptyDestinationCopiesNothing) {
  copy_to("");
  EXPECT_EQ(copies(), std::vector<std::string>{});
  EXPECT_TRUE(tagged("A.TXT"));
  EXPECT_TRUE(beeps().empty());
  EXPECT_EQ(p.settings.copy_in_progress, 0);
}

// The setting only has to make the date differ from old_date; the test does not check which date
// is written.
TEST_F(CopyTest, NewCopyDateGivesTheTimeOfCopying) {
  p.settings.new_copy_date = 1;
  copy_to("d:");
  EXPECT_NE(stamp_of("D:\\A.TXT").date, old_stamp().date);
}

// Each file holds its own name as text, so its content shows which source reached a place.
// rebuild() lists the new files before they are tagged.
class ThreeFilesTest : public FileOpsTest {
 protected:
  void SetUp() override {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) machine.write_file('C', name, name);
    rebuild();
    tag({"A.TXT", "B.TXT", "C.TXT"});
  }
};

// The single scripted "n" answers the one overwrite prompt, the one for B.TXT. A.TXT and C.TXT are
// copied and untagged. B.TXT keeps its old text and its tag.
TEST_F(ThreeFilesTest, NoToAnOverwriteSkipsThatFileAndKeepsItsTag) {
  machine.write_file('D', "B.TXT", "old");
  copy_to("d:\\", false, {"n"});
  EXPECT_EQ(machine.read_file('D', "A.TXT"), "A.TXT");
  EXPECT_EQ(machine.read_file('D', "B.TXT"), "old");
  EXPECT_EQ(machine.read_file('D', "C.TXT"), "C.TXT");
  EXPECT_FALSE(tagged("A.TXT"));
  EXPECT_TRUE(tagged("B.TXT"));
  EXPECT_FALSE(tagged("C.TXT"));
}

TEST_F(ThreeFilesTest, EscTypedDuringTheCopyEndsItAfterTheFileInProgress) {
  // Typed ahead: the destination, then a key the first file drops, then Esc.
  for (const char* key : {"d", ":", "Enter", "x", "Esc"}) {
    machine.type_ahead(*platform::key_from_name(key));
  }
  // The destination comes from the keys typed ahead, not from copy_to.
  run_copy(false);
  EXPECT_TRUE(machine.file_exists('D', "A.TXT"));
  EXPECT_FALSE(machine.file_exists('D', "B.TXT"));
  EXPECT_FALSE(machine.file_exists('D', "C.TXT"));
  EXPECT_FALSE(tagged("A.TXT"));
  EXPECT_TRUE(tagged("B.TXT"));
  EXPECT_TRUE(tagged("C.TXT"));
}

// In the first stage, a move within C: must keep the date, the time and the read-only attribute,
// and must request a rescan because the file leaves the current directory. In the second, a move
// of B.TXT to D: keeps the date. rebuild() before each tag refreshes the listing after the
// previous move.
TEST_F(ThreeFilesTest, MovesWithinAndAcrossDrives) {
  make_dir('C', "DOCS");
  machine.set_file_stamp('C', "A.TXT", old_date, old_time);
  make_read_only('C', "A.TXT");
  machine.set_file_stamp('C', "B.TXT", old_date, old_time);
  rebuild();
  tag({"A.TXT"});
  copy_to("\\docs", true);
  // A rename: date, time and the read-only attribute go along.
  EXPECT_FALSE(machine.file_exists('C', "A.TXT"));
  EXPECT_EQ(machine.read_file('C', "DOCS/A.TXT"), "A.TXT");
  EXPECT_FALSE(writable('C', "DOCS/A.TXT"));
  EXPECT_EQ(stamp_of("C:\\DOCS\\A.TXT").time, old_stamp().time);
  EXPECT_TRUE(p.run.rescan_request);

  rebuild();
  tag({"B.TXT"});
  copy_to("d:", true);
  EXPECT_FALSE(machine.file_exists('C', "B.TXT"));
  EXPECT_EQ(machine.read_file('D', "B.TXT"), "B.TXT");
  EXPECT_EQ(stamp_of("D:\\B.TXT").date, old_stamp().date);
  EXPECT_TRUE(p.run.rescan_request);

  // Across drives the copy is a new file with normal attributes.
  make_read_only('C', "DOCS/A.TXT");
  // The file now lives in \DOCS, so that directory is entered before the file is tagged.
  enter("\\DOCS");
  tag({"A.TXT"});
  copy_to("d:", true);
  EXPECT_TRUE(writable('D', "A.TXT"));
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

// answer is the key given to the overwrite prompt; replaced says whether the move went through.
struct SameDriveOverwrite {
  const char* answer;
  bool replaced;
};

class MoveOverwriteTest : public ThreeFilesTest,
                          public ::testing::WithParamInterface<SameDriveOverwrite> {};

// The move onto an existing C:\DOCS\A.TXT waits for the answer. "y" replaces the file, removes the
// source and drops its tag. "N" (also in capitals) and Esc leave both files and the tag as they
// were.
TEST_P(MoveOverwriteTest, AsksBeforeReplacing) {
  machine.write_file('C', "DOCS/A.TXT", "old");
  rebuild();
  tag({"A.TXT"});
  copy_to("\\docs", true, {GetParam().answer});
  EXPECT_EQ(machine.read_file('C', "DOCS/A.TXT"), GetParam().replaced ? "A.TXT" : "old");
  EXPECT_EQ(machine.file_exists('C', "A.TXT"), !GetParam().replaced);
  EXPECT_EQ(tagged("A.TXT"), !GetParam().replaced);
}

INSTANTIATE_TEST_SUITE_P(Answers, MoveOverwriteTest,
                         ::testing::Values(SameDriveOverwrite{"y", true},
                                           SameDriveOverwrite{"N", false},
                                           SameDriveOverwrite{"Esc", false}));

class MissingSourceTest : public ThreeFilesTest,
                          public ::testing::WithParamInterface<const char*> {};

// A.TXT is removed after the fixture has listed and tagged it. The copy therefore meets a tagged
// file that is missing. start runs the copy until it waits at the row-2 prompt.
TEST_P(MissingSourceTest, AsksForTheNextFileOrQuit) {
  fs::remove(path_of('C', "A.TXT"));
  machine.type("d:");
  machine.press("Enter");
  machine.start([&] { run_copy(false); });
  EXPECT_EQ(machine.text(2, 3, 37), "Can't find file! [N]ext file   [Q]uit")
      << machine.screen_dump();
  machine.press(GetParam());
  machine.settle();
  ASSERT_TRUE(machine.program_finished());
  // Only "n" starts with 'n'. "q" and "Esc" both give false, so B.TXT and C.TXT must then stay
  // uncopied. In every case A.TXT keeps its tag.
  const bool next = GetParam()[0] == 'n';
  EXPECT_EQ(machine.file_exists('D', "B.TXT"), next);
  EXPECT_EQ(machine.file_exists('D', "C.TXT"), next);
  EXPECT_TRUE(tagged("A.TXT"));
}

INSTANTIATE_TEST_SUITE_P(Answers, MissingSourceTest, ::testing::Values("n", "q", "Esc"));

}  // namespace
}  // namespace lorvane::fileops
