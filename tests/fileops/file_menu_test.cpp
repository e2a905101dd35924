// The File menu and the delete of the tagged files.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fileops_fixture.h"

namespace lorvane::fileops {
namespace {

// input drives the machine before the menu runs. copy, move and remove are the expected request
// flags. request is the expected menu_bar_request: 3 when the File menu is kept, 2 for a step or
// click to its left, 4 for one to its right.
struct MenuCase {
  std::function<void(platform::TestMachine&)> input;
  bool copy;
  bool move;
  bool remove;
  std::uint8_t request;
};

void keys(platform::TestMachine& machine, const std::vector<std::string>& names) {
  for (const std::string& name : names) machine.press(name);
}

// The items sit on rows 7, 9, 11 and 13. Down moves from Copy to Move. Up wraps from Copy to
// Abort, and Up twice reaches Delete. Four Downs come back to Copy. Clicks at column 30 or 60 fall
// outside the menu and go to a neighbour. A click with button 1 chooses nothing.
TEST(FileMenu, KeysAndClicksChooseAnItemOrANeighbour) {
  using M = platform::TestMachine;
  const auto press = [](std::vector<std::string> names) {
    return [names](M& m) { keys(m, names); };
  };
  const auto click = [](int row, int col, int button = 0) {
    return [=](M& m) { m.click(row, col, button); };
  };
  const MenuCase cases[] = {
      {press({"c"}), true, false, false, 3},
      {press({"M"}), true, true, false, 3},
      {press({"d"}), false, false, true, 3},
      {press({"x", "Esc"}), false, false, false, 3},
      {press({"Down", "Enter"}), true, true, false, 3},
      {press({"Up", "Enter"}), false, false, false, 3},  // Abort
      {press({"Up", "Up", "Enter"}), false, false, true, 3},
      {press({"Down", "Down", "Down", "Down", "Enter"}), true, false, false, 3},
      {press({"Left"}), false, false, false, 2},
      {press({"Right"}), false, false, false, 4},
      {click(9, 40), true, true, false, 3},
      {click(11, 45), false, false, true, 3},
      {[](M& m) {
         m.click(10, 40);  // between items: nothing
         m.press("Esc");
       },
       false, false, false, 3},
      {click(9, 30), false, false, false, 2},
      {click(9, 60), false, false, false, 4},
      {click(9, 40, 1), false, false, false, 3},
  };
  int index = 0;
  for (const MenuCase& c : cases) {
    // A fresh machine and Program for each case keep flags and the screen from carrying over.
    platform::TestMachine machine(fileops_options());
    Program p(machine);
    ui::mouse_reset(p.kit);
    machine.write_file('C', "A.TXT", "a");
    const std::vector<platform::Cell> before = screen_cells(machine);
    // move_mode starts as the opposite of the expected value, so only choosing the Copy or Move
    // item can leave it right.
    p.file_ops.move_mode = !c.move;
    c.input(machine);
    file_menu(p);
    EXPECT_EQ(p.file_ops.copy_requested, c.copy) << "case " << index;
    if (c.copy) {
      EXPECT_EQ(p.file_ops.move_mode, c.move) << "case " << index;
    }
    EXPECT_EQ(p.file_ops.delete_requested, c.remove) << "case " << index;
    EXPECT_EQ(p.run.menu_bar_request, c.request) << "case " << index;
    EXPECT_TRUE(machine.script_empty()) << "case " << index;
    // The menu must put back every cell it drew over and must read every scripted input.
    EXPECT_EQ(screen_cells(machine), before) << "case " << index;
    ++index;
  }
}

// The highlight bar must span columns 31 through 59 of the Copy row, while the other rows keep
// menu_attr. Esc closes the menu so that the started program can finish.
TEST(FileMenu, DrawsItsItemsUnderTheLabelWithTheBarOnCopy) {
  platform::TestMachine machine(fileops_options());
  Program p(machine);
  machine.start([&] { file_menu(p); });
  EXPECT_EQ(machine.text(7, 31, 23), "  [C]opy   tagged files");
  EXPECT_EQ(machine.text(13, 31, 16), "  [Esc]    Abort");
  EXPECT_EQ(machine.ch(4, 31), 0xBC);
  EXPECT_EQ(machine.ch(4, 38), 0xC8);
  EXPECT_EQ(machine.attr(7, 31), p.settings.attr_highlight);
  EXPECT_EQ(machine.attr(7, 59), p.settings.attr_highlight);
  EXPECT_EQ(machine.attr(9, 31), p.run.menu_attr);
  machine.press("Esc");
  machine.settle();
}

// D.TXT stays untagged, and read-only B.TXT is the one file whose delete is refused.
class DeleteTaggedTest : public FileOpsTest {
 protected:
  void SetUp() override {
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT", "D.TXT"})
      machine.write_file('C', name, "x");
    make_read_only('C', "B.TXT");
    rebuild();
    tag({"A.TXT", "B.TXT", "C.TXT"});
  }
};

// The refusal of B.TXT gives the two warnings. After rebuild, B.TXT is no longer tagged.
TEST_F(DeleteTaggedTest, CountsTheFilesDeletedAndARefusedOneComesBack) {
  machine.press("y");
  delete_tagged(p);
  EXPECT_EQ(p.file_ops.delete_count, 2);
  EXPECT_FALSE(machine.file_exists('C', "A.TXT"));
  EXPECT_FALSE(machine.file_exists('C', "C.TXT"));
  EXPECT_TRUE(machine.file_exists('C', "B.TXT"));
  EXPECT_TRUE(machine.file_exists('C', "D.TXT"));
  EXPECT_TRUE(p.run.rescan_request);
  EXPECT_EQ(beeps(), std::vector(2, warning));
  rebuild();
  EXPECT_FALSE(tagged("B.TXT"));
  EXPECT_EQ(name_at(5, 1), "B.TXT");
}

TEST_F(DeleteTaggedTest, AsksInAFrameOfTheCursorColour) {
  machine.start([&] { delete_tagged(p); });
  EXPECT_EQ(machine.text(3, 3, 37), "DELETE ALL OF THE MARK FILES !! (y/n)");
  EXPECT_EQ(machine.attr(3, 3), p.settings.attr_highlight);
  EXPECT_EQ(machine.attr(1, 1), p.settings.attr_cursor);
  machine.press("y");
  machine.settle();
  ASSERT_TRUE(machine.program_finished());
  EXPECT_EQ(p.file_ops.delete_count, 2);
}

// Each round runs on the same files. Because nothing may change, the second round starts from the
// same state as the first.
TEST_F(DeleteTaggedTest, NoOrEscDeletesNothing) {
  for (const char* answer : {"n", "Esc"}) {
    const auto before = cells();
    machine.press("q");  // ignored
    machine.press(answer);
    delete_tagged(p);
    EXPECT_EQ(cells(), before);
    for (const char* name : {"A.TXT", "B.TXT", "C.TXT"}) {
      EXPECT_TRUE(machine.file_exists('C', name));
      EXPECT_TRUE(tagged(name));
    }
    EXPECT_FALSE(p.run.rescan_request);
  }
}

// "y" confirms and "x" is dropped while the first file is deleted. Esc then stops the run after
// A.TXT, so the count is 1 and C.TXT keeps its tag.
TEST_F(DeleteTaggedTest, EscTypedAheadStopsAfterTheFileInProgress) {
  for (const char* key : {"y", "x", "Esc"}) machine.type_ahead(*platform::key_from_name(key));
  delete_tagged(p);
  EXPECT_EQ(p.file_ops.delete_count, 1);
  EXPECT_FALSE(machine.file_exists('C', "A.TXT"));
  EXPECT_TRUE(machine.file_exists('C', "C.TXT"));
  EXPECT_TRUE(tagged("C.TXT"));
}

}  // namespace
}  // namespace lorvane::fileops
