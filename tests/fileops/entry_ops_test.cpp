// Delete, rename and make directory of single entries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fileops_fixture.h"

namespace lorvane::fileops {
namespace {

// C:\ holds A.TXT, B.TXT, a read-only R.TXT, an empty EMPTY and a FULL directory with a file.
class EntryTest : public FileOpsTest {
 protected:
  // DOCS is the target for the rename that moves a file. rebuild() puts all these entries in the
  // listing before a test points at one.
  void SetUp() override {
    machine.write_file('C', "A.TXT", "a");
    machine.write_file('C', "B.TXT", "b");
    machine.write_file('C', "R.TXT", "r");
    make_read_only('C', "R.TXT");
    make_dir('C', "EMPTY");
    machine.write_file('C', "FULL/IN.TXT", "in");
    make_dir('C', "DOCS");
    rebuild();
  }
};

// name is the entry under the cursor, answer is the key given to the prompt, and gone says whether
// the entry must be removed.
struct DeleteCase {
  const char* name;
  const char* answer;
  bool gone;
};

class DeleteEntryTest : public EntryTest, public ::testing::WithParamInterface<DeleteCase> {};

// The keys are scripted before the call. "x" is passed over and the answer decides. The marker is
// saved first, so an entry that is kept must keep its marker unchanged. A "y" that does not remove
// the entry is a refusal, which gives the normal-warning pair twice.
TEST_P(DeleteEntryTest, MarksTheSlotOrBeepsTwicePairwise) {
  const DeleteCase& c = GetParam();
  point_at(c.name);
  const std::uint8_t marker = marker_of(c.name);
  machine.press("x");  // ignored
  machine.press(c.answer);
  delete_entry(p);

  EXPECT_EQ(!fs_exists(c.name), c.gone);
  EXPECT_EQ(p.file_ops.delete_done, c.gone);
  EXPECT_EQ(marker_of(c.name), c.gone ? browser::marker::deleted : marker);
  const bool refused = std::string(c.answer) == "y" && !c.gone;
  using Beeps = std::vector<platform::BeepKind>;
  const Beeps expected = refused ? Beeps{normal, warning, normal, warning} : Beeps{};
  EXPECT_EQ(beeps(), expected);
  // Row 1 is cleared for the information line the file screen writes there again.
  EXPECT_EQ(machine.text(1, 1, 78), std::string(78, ' '));
  EXPECT_EQ(machine.attr(1, 40), 0x4E);
  // The cursor stays on the slot of the entry; delete does not move it.
  EXPECT_EQ(slot_of(c.name), cursor());
  // Delete only marks the slot, so no rescan is requested.
  EXPECT_FALSE(p.run.rescan_request);

  // A deleted entry is painted yellow on red and cannot be tagged any more.
  browser::paint_slot_state(p);
  if (c.gone) {
    EXPECT_EQ(machine.attr(cursor().first, cursor().second), 0x4E);
    browser::toggle_tag(p);
    EXPECT_EQ(marker_of(c.name), browser::marker::deleted);
  }
}

// A file and an empty directory go, and "Y" in capitals counts as yes. A directory that holds a
// file and the read-only R.TXT are refused. "n" and Esc keep the entry.
INSTANTIATE_TEST_SUITE_P(
    Entries, DeleteEntryTest,
    ::testing::Values(DeleteCase{"A.TXT", "y", true}, DeleteCase{"EMPTY", "Y", true},
                      DeleteCase{"FULL", "y", false}, DeleteCase{"R.TXT", "y", false},
                      DeleteCase{"A.TXT", "n", false}, DeleteCase{"EMPTY", "Esc", false}));

// With info_on false, the prompt still takes row 1 while it waits. The name is written from column
// 51.
TEST_F(EntryTest, DeleteAsksOnRowOneWithTheName) {
  p.file_screen_state.info_on = false;
  point_at("B.TXT");
  machine.start([&] { delete_entry(p); });
  EXPECT_EQ(machine.text(1, 8, 22), " DELETE  FILE?  (y/n) ");
  EXPECT_EQ(machine.text(1, 51, 5), "B.TXT");
  EXPECT_EQ(machine.attr(1, 1), 0x4E);
  machine.press("n");
  machine.settle();
  // With the information line off, row 1 goes back to the normal colour.
  EXPECT_EQ(machine.attr(1, 40), p.settings.attr_normal);
  EXPECT_TRUE(fs_exists("B.TXT"));
}

// A directory is shown with "<DIR> " in front of its name, both in the name shown and in the input
// field. The rename is done at once and asks for a rescan.
TEST_F(EntryTest, RenameOfADirectoryShowsItAsOne) {
  point_at("EMPTY");
  machine.start([&] { rename_entry(p); });
  EXPECT_EQ(machine.text(9, 2, 8), " RENAME ");
  EXPECT_EQ(machine.text(10, 2, 12), "<DIR> EMPTY>");
  EXPECT_EQ(machine.text(11, 2, 6), "<DIR> ");
  machine.type("VOID");
  machine.press("Enter");
  machine.settle();
  EXPECT_TRUE(machine.file_exists('C', "VOID"));
  EXPECT_FALSE(machine.file_exists('C', "EMPTY"));
  EXPECT_TRUE(p.run.rescan_request);
  EXPECT_TRUE(beeps().empty());
}

// typed is the new name entered; renamed says whether the rename must happen; lands is the place
// the file must reach.
struct RenameCase {
  const char* typed;  // then Enter; "Esc" abandons
  bool renamed;
  const char* lands;
};

class RenameTest : public EntryTest, public ::testing::WithParamInterface<RenameCase> {};

// The screen cells must match the snapshot whatever happens. For Esc, NEW.TXT is typed first so
// that text is on hand to be abandoned. B.TXT keeping "b" shows that no rename wrote over it. Each
// refusal gives exactly one beep.
TEST_P(RenameTest, RenamesOrBeepsAndChangesNothing) {
  const RenameCase& c = GetParam();
  point_at("A.TXT");
  const auto before = cells();
  if (std::string(c.typed) == "Esc") {
    machine.type("NEW.TXT");
    machine.press("Esc");
  } else {
    machine.type(c.typed);
    machine.press("Enter");
  }
  rename_entry(p);
  EXPECT_EQ(cells(), before);
  EXPECT_EQ(p.run.rescan_request, c.renamed);
  EXPECT_EQ(machine.file_exists('C', "A.TXT"), !c.renamed);
  EXPECT_EQ(machine.read_file('C', "B.TXT"), "b");
  if (c.renamed) {
    EXPECT_EQ(machine.read_file('C', c.lands), "a");
    EXPECT_TRUE(beeps().empty());
  } else {
    EXPECT_EQ(beeps().size(), 1u);
  }
}

// The same name in any case, an existing B.TXT, an empty name, and a directory that does not exist
// are all refused. Esc abandons the rename.
INSTANTIATE_TEST_SUITE_P(
    Names, RenameTest,
    ::testing::Values(RenameCase{"new.txt", true, "new.txt"},
                      RenameCase{"docs\\a.txt", true, "DOCS/a.txt"},  // moves it
                      RenameCase{"A.TXT", false, ""}, RenameCase{"a.txt", false, ""},
                      RenameCase{"B.TXT", false, ""}, RenameCase{"", false, ""},
                      RenameCase{"NOWHERE\\A.TXT", false, ""}, RenameCase{"Esc", false, ""}));

// The slot at row 23, column 66 holds no entry. There is one beep, and script_empty shows that no
// key was read for a prompt.
TEST_F(EntryTest, RenameOfAnEmptySlotBeeps) {
  put_cursor(23, 66);
  rename_entry(p);
  EXPECT_EQ(beeps().size(), 1u);
  EXPECT_TRUE(machine.script_empty());
}

// At the root, the path shown after the prompt is just "C:\" followed by a space.
TEST_F(EntryTest, MakeDirectoryAtTheRootShowsOnlyTheDrive) {
  machine.start([&] { make_directory(p); });
  EXPECT_EQ(machine.text(8, 9, 45), "Enter name of the new directory to reside in ");
  EXPECT_EQ(machine.text(9, 9, 4), "C:\\ ");
  machine.type("new");
  machine.press("Enter");
  machine.settle();
  EXPECT_TRUE(machine.file_exists('C', "new"));
  EXPECT_TRUE(p.run.rescan_request);
}

TEST_F(EntryTest, MakeDirectoryShowsTheCurrentDirectory) {
  enter("\\DOCS");
  machine.start([&] { make_directory(p); });
  EXPECT_EQ(machine.text(9, 9, 8), "C:\\DOCS ");
  machine.type("SUB");
  machine.press("Enter");
  machine.settle();
  EXPECT_TRUE(machine.file_exists('C', "DOCS/SUB"));
}

// The keys are scripted before start. "docs" matches the existing DOCS even in lowercase, so the
// directory cannot be made. The message on row 12 waits for Enter, and the screen is then put back
// as it was.
TEST_F(EntryTest, MakeDirectoryWithAnExistingNameSaysSo) {
  const auto before = cells();
  machine.type("docs");
  machine.press("Enter");
  machine.start([&] { make_directory(p); });
  EXPECT_EQ(machine.text(12, 9, 33), " Can not make the directory: docs");
  EXPECT_FALSE(p.run.rescan_request);
  EXPECT_EQ(beeps().size(), 1u);
  machine.press("Enter");
  machine.settle();
  ASSERT_TRUE(machine.program_finished());
  EXPECT_EQ(cells(), before);
}

// Esc after typing abandons the name, so nothing is made, nothing is rescanned, and there is no
// beep.
TEST_F(EntryTest, MakeDirectoryAbandonedMakesNothing) {
  machine.type("X");
  machine.press("Esc");
  make_directory(p);
  EXPECT_FALSE(machine.file_exists('C', "X"));
  EXPECT_FALSE(p.run.rescan_request);
  EXPECT_TRUE(beeps().empty());
}

}  // namespace
}  // namespace lorvane::fileops
