/*
 * Tests the drive list and the Dir menu on the test machine by reading back screen cells, the
 * current DOS drive and directory, the beeps, and the flags the menus leave in the program. In
 * most tests the keys and clicks are queued before the menu is called, and the menu then works
 * through them and returns. In the interactive tests drive_menu is started on the machine, and
 * settle is called after each batch of input. DriveListTest takes its drive letters through the
 * fixture's constructor. DirMenuTest builds a small tree on C: in SetUp, before any rebuild.
 */
#include "browser/drive_dir.h"

#include <gtest/gtest.h>

#include "browser_fixture.h"

namespace lorvane::browser {
namespace {

class DriveListTest : public BrowserTest {
 protected:
  // The machine gets exactly the given drive letters; the other options stay as machine_options
  // sets them.
  explicit DriveListTest(std::string letters) : BrowserTest(machine_options(std::move(letters))) {}

  // The list is drawn over a rebuilt file screen, so a test can check that the cells under it come
  // back. settle lets drive_menu draw and then wait for input.
  void open_list() {
    rebuild();
    machine.start([this] { drive_menu(p); });
    machine.settle();
  }
  // All keys are pressed before a single settle, so the menu takes them as one batch.
  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) machine.press(name);
    machine.settle();
  }
  // The row the bar is on, or -1.
  int bar_row() const {
    // Rows 7 to 23 are the list's rows, at most 17 entries (A: to Q: with 26 drives). A row counts
    // as the bar only when both column 33 and column 54 carry the highlight attribute.
    for (int row = 7; row <= 23; ++row) {
      if (machine.attr(row, 33) == p.settings.attr_highlight &&
          machine.attr(row, 54) == p.settings.attr_highlight) {
        return row;
      }
    }
    return -1;
  }
  // The letter and colon of each entry sit at column 43.
  std::string letter(int row) const { return machine.text(row, 43, 2); }
};

class FiveDrives : public DriveListTest {
 protected:
  FiveDrives() : DriveListTest("ABCDE") {}
};

class TwentySixDrives : public DriveListTest {
 protected:
  TwentySixDrives() : DriveListTest("ABCDEFGHIJKLMNOPQRSTUVWXYZ") {}
};

TEST_F(FiveDrives, ListWrapsBothWays) {
  open_list();
  EXPECT_EQ(machine.text(5, 33, 21), "Enter letter of Drive");
  EXPECT_EQ(letter(7), "A:");
  EXPECT_EQ(letter(11), "E:");
  EXPECT_EQ(machine.ch(12, 32), 0xC8);
  EXPECT_EQ(machine.ch(12, 55), 0xBC);
  EXPECT_EQ(machine.text(4, 38, 11), "\xBC         \xC8");
  EXPECT_EQ(machine.text(6, 33, 5), "[~\x19~]");
  // The bar starts on A:. With five drives the last entry is on row 11, so Up wraps to row 11 and
  // Down wraps back to row 7.
  EXPECT_EQ(bar_row(), 7);
  keys({"Up"});
  EXPECT_EQ(bar_row(), 11);
  keys({"Down"});
  EXPECT_EQ(bar_row(), 7);
  keys({"Down", "Down", "Esc"});
  EXPECT_TRUE(machine.program_finished());
  EXPECT_FALSE(p.drives.drive_chosen);
  EXPECT_EQ(machine.ch(12, 32), ' ');  // the screen under the list is back
}

TEST_F(FiveDrives, ChoosingDrives) {
  struct Case {
    std::vector<const char*> keys;
    int drive_after;
    bool chosen;
    std::uint8_t request;
  };
  // The bar starts on A:, so Down, Down, Enter chooses C:, drive 2. Left and Right leave without
  // choosing and ask for the menu bar item on either side (4 and 6). Enter and Esc leave 5.
  const Case cases[] = {
      {{"d"}, 3, true, 5},     {{"Down", "Down", "Enter"}, 2, true, 5},
      {{"Left"}, 2, false, 4}, {{"Right"}, 2, false, 6},
      {{"Esc"}, 2, false, 5},
  };
  for (const Case& c : cases) {
    // Every case starts again from C:. The assertion checks that select_drive's return matches the
    // five drives.
    ASSERT_EQ(p.machine.dos().select_drive(2), 5);
    for (const char* key : c.keys) machine.press(key);
    drive_menu(p);
    // The first key names the case in the failure text; no two cases share one.
    EXPECT_EQ(p.machine.dos().current_drive(), c.drive_after) << c.keys.front();
    EXPECT_EQ(p.drives.drive_chosen, c.chosen) << c.keys.front();
    EXPECT_EQ(p.run.menu_bar_request, c.request) << c.keys.front();
  }
}

TEST_F(FiveDrives, ADriveThatCannotBeSelectedShowsAnError) {
  open_list();
  // There is no Z: among five drives. The error box appears in the highlight colour, the drive
  // stays C:, and drive_chosen is still set.
  keys({"Down", "z"});
  EXPECT_EQ(machine.text(8, 15, 14), "  Drive Error ");
  EXPECT_EQ(machine.attr(8, 15), p.settings.attr_highlight);
  EXPECT_TRUE(machine.program_finished());
  EXPECT_EQ(p.machine.dos().current_drive(), 2);
  EXPECT_TRUE(p.drives.drive_chosen);
  EXPECT_EQ(p.drives.drive_count, 5);
}

TEST_F(FiveDrives, MouseLabelsMoveAndChoose) {
  open_list();
  // The labels act while the button is held, one step per scroll_delay (4 hundredths here).
  machine.hold(6, 35, 0, 3);  // down
  // Two holds on the down label move the bar two rows, from 7 to 9.
  machine.hold(6, 35, 0, 3);
  machine.settle();
  EXPECT_EQ(bar_row(), 9);
  machine.hold(6, 41, 0, 3);  // up
  machine.settle();
  EXPECT_EQ(bar_row(), 8);
  machine.click(6, 50);  // Enter
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  // Enter on row 8, the second entry, chooses B:, drive 1.
  EXPECT_EQ(p.machine.dos().current_drive(), 1);
}

TEST_F(TwentySixDrives, LongListScrolls) {
  open_list();
  EXPECT_EQ(letter(7), "A:");
  EXPECT_EQ(letter(23), "Q:");
  EXPECT_EQ(machine.ch(24, 32), 0xC8);
  // Sixteen Downs take the bar from A: on row 7 to Q: on row 23, the last row shown.
  for (int i = 0; i < 16; ++i) machine.press("Down");
  machine.settle();
  EXPECT_EQ(bar_row(), 23);
  // Past the last row the window scrolls one entry (B: to R:) while the bar stays on row 23.
  keys({"Down"});
  EXPECT_EQ(letter(23), "R:");
  EXPECT_EQ(letter(7), "B:");
  EXPECT_EQ(bar_row(), 23);
  for (int i = 0; i < 8; ++i) machine.press("Down");
  machine.settle();
  EXPECT_EQ(letter(23), "Z:");
  // Down from Z: wraps to the top of the list and resets the window to A: to Q:.
  keys({"Down"});
  EXPECT_EQ(letter(7), "A:");
  EXPECT_EQ(letter(23), "Q:");
  EXPECT_EQ(bar_row(), 7);
  // Up from A: shows the last 17 entries: 26 minus 17 is 9, so the window starts at J:.
  keys({"Up"});
  EXPECT_EQ(letter(7), "J:");
  EXPECT_EQ(letter(23), "Z:");
  EXPECT_EQ(bar_row(), 23);
  keys({"Up"});
  EXPECT_EQ(bar_row(), 22);
  // Sixteen more Ups bring the bar from row 22 to row 7 (J:); the seventeenth scrolls the window
  // back one entry, to I:.
  for (int i = 0; i < 15; ++i) machine.press("Up");
  keys({"Up"});
  EXPECT_EQ(letter(7), "I:");
  EXPECT_EQ(bar_row(), 7);
  keys({"Enter"});
  EXPECT_EQ(p.machine.dos().current_drive(), 'I' - 'A');
}

class DirMenuTest : public BrowserTest {
 protected:
  // Builds C:\DIR\SUB, C:\SUB and C:\A\B, with F.TXT in DIR and G.TXT in A\B, before any test
  // rebuilds the screen.
  void SetUp() override {
    make_dir('C', "DIR/SUB");
    make_dir('C', "SUB");
    make_dir('C', "A/B");
    machine.write_file('C', "DIR/F.TXT", "");
    machine.write_file('C', "A/B/G.TXT", "");
  }
  // The Dir menu as the main loop opens it, the cursor on the slot.
  void dir_menu_at(int row, int col) {
    put_cursor(row, col);
    dir_menu(p);
  }
  // The path comes back without a drive or leading backslash; the root reads as "".
  std::string current() { return get_current_dir(p); }
};

TEST_F(DirMenuTest, PathPromptCountsFromTheRoot) {
  struct Case {
    const char* typed;
    const char* expected;
    bool beep;
  };
  const Case cases[] = {
      {"SUB", "SUB", false},    {"\\DIR\\SUB\\", "DIR\\SUB", false},
      {"dir", "DIR", false},    {"\\", "DIR", true},  // nothing left of the path
      {"C:\\SUB", "DIR", true},                       // no drive letters here
      {"NOWHERE", "DIR", true},
  };
  // From \DIR a typed name is taken from the root: SUB means \SUB, outer backslashes are dropped
  // and case is ignored. A lone backslash, a drive letter or a missing directory leaves DIR and
  // beeps. path_entered is set in every case, and the cursor returns to (8,1).
  for (const Case& c : cases) {
    ASSERT_EQ(p.machine.dos().change_directory("\\DIR"), 0);
    rebuild();
    // In \DIR rows 5 to 7 hold ".", ".." and SUB, so F.TXT, a file, is on row 8.
    ASSERT_EQ(name_at(8, 1), "F.TXT");
    const std::size_t beeps = machine.beeps().size();
    machine.press("d");
    machine.type(c.typed);
    machine.press("Enter");
    dir_menu_at(8, 1);
    EXPECT_EQ(current(), c.expected) << c.typed;
    EXPECT_EQ(machine.beeps().size() > beeps, c.beep) << c.typed;
    EXPECT_TRUE(p.drives.path_entered);
    EXPECT_EQ(cursor(), std::make_pair(8, 1));
  }
}

TEST_F(DirMenuTest, AbandonedPromptChangesNothing) {
  ASSERT_EQ(p.machine.dos().change_directory("\\DIR"), 0);
  rebuild();
  machine.press("Enter");
  machine.type("SUB");
  machine.press("Esc");
  // Esc abandons the typed path: no beep and no change, though path_entered is still set.
  dir_menu_at(8, 1);
  EXPECT_EQ(current(), "DIR");
  EXPECT_TRUE(p.drives.path_entered);
  EXPECT_TRUE(machine.beeps().empty());
  EXPECT_EQ(machine.text(21, 1, 18), std::string(18, ' '));  // the prompt is gone
}

TEST_F(DirMenuTest, DirectoryEntriesChangeDirectly) {
  struct Case {
    int row;
    const char* expected;
  };
  // ".", ".." and a plain directory.
  const Case cases[] = {{5, ""}, {6, "A"}, {7, "A\\B\\C"}};
  // C is made after SetUp, so the third row of \A\B is a plain directory. Row 5 (".") leads to the
  // root and row 6 ("..") to A.
  make_dir('C', "A/B/C");
  for (const Case& c : cases) {
    ASSERT_EQ(p.machine.dos().change_directory("\\A\\B"), 0);
    // The screen is rebuilt each time because the case before changed the directory.
    rebuild();
    machine.press("d");
    dir_menu_at(c.row, 1);
    EXPECT_EQ(current(), c.expected) << c.row;
  }
}

// The Dir menu's window covers the slot of the directory under the cursor: [D] still enters it.
TEST_F(DirMenuTest, DirectoryUnderTheMenuWindowIsEntered) {
  // Sorted, the directories are A, DIR, E100 to E174, then SUB. Four columns of 19 hold A to E173,
  // so E174 opens the fifth column at 53 and SUB sits below it.
  for (int i = 0; i < 75; ++i) make_dir('C', "E" + std::to_string(100 + i));
  rebuild();
  ASSERT_EQ(name_at(6, 53), "SUB");  // after A, DIR and E100 to E174
  machine.press("d");
  dir_menu_at(6, 53);
  EXPECT_EQ(current(), "SUB");
  EXPECT_TRUE(machine.beeps().empty());
}

TEST_F(DirMenuTest, MenuKeysAndClicks) {
  rebuild();
  struct Case {
    std::vector<const char*> keys;
    bool entered;
    std::uint8_t request;
  };
  // The Dir menu asks for item 6 when it closes. Left and Right ask for its neighbours, 5 and 7.
  // Down then Enter lands on Abort, and two Ups wrap to the item that enters the directory under
  // the cursor.
  const Case cases[] = {
      {{"Esc"}, false, 6},
      {{"Left"}, false, 5},
      {{"Right"}, false, 7},
      {{"Down", "Enter"}, false, 6},  // [Esc] Abort
      {{"Up", "Up", "Enter"}, true, 6},
  };
  for (const Case& c : cases) {
    for (const char* key : c.keys) machine.press(key);
    dir_menu_at(5, 1);  // the directory A
    EXPECT_EQ(p.drives.path_entered, c.entered) << c.keys.front();
    EXPECT_EQ(p.run.menu_bar_request, c.request) << c.keys.front();
    // Entering A changed the directory. Going back to the root keeps A in slot (5,1) for the next
    // case, since the screen is not rebuilt.
    ASSERT_EQ(p.machine.dos().change_directory("\\"), 0);
  }
  machine.click(8, 50);  // [Esc] Abort
  dir_menu_at(5, 1);
  EXPECT_FALSE(p.drives.path_entered);
  machine.click(7, 70);  // the right edge
  dir_menu_at(5, 1);
  EXPECT_EQ(p.run.menu_bar_request, 7);
  // A click between the items takes the item under the bar, which enters A.
  machine.click(7, 50);  // between the items: the one under the bar
  dir_menu_at(5, 1);
  EXPECT_TRUE(p.drives.path_entered);
  EXPECT_EQ(current(), "A");
}

TEST_F(DirMenuTest, BackToTheStartDirectory) {
  ASSERT_EQ(p.machine.dos().change_directory("\\DIR"), 0);
  p.run.start_directory = get_current_dir(p);
  ASSERT_EQ(p.machine.dos().change_directory("\\A\\B"), 0);
  // Switching to D: and back puts C: back on its current directory \A\B. change_to_start_dir has
  // to return to DIR from there.
  select_drive(p, 3);
  select_drive(p, p.run.start_drive);
  EXPECT_TRUE(change_to_start_dir(p));
  EXPECT_EQ(current(), "DIR");
}

}  // namespace
}  // namespace lorvane::browser
