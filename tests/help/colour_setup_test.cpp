/*
 * Drives the colour screen through queued keys and clicks, and reads the video cells it leaves
 * behind. The grid covers rows 1 to 16 and columns 60 to 75. Each cell's attribute is 16 × (row −
 * 1) + (col − 60), so every cursor position stands for one attribute; (2, 62), for example, gives
 * 0x12. Tests that call colour_setup directly queue a closing key first, because the call returns
 * only once the screen is left. Tests that use machine.start look at the screen while it waits,
 * then settle after the closing key.
 */
#include "help/colour_setup.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "help_fixture.h"
#include "ui/screen.h"

namespace lorvane::help {
namespace {

// Adds to the patterned-screen fixture a synchronous run and a check of where the grid cursor
// stands.
class ColourSetup : public HelpFixture {
 protected:
  // Runs the screen over the keys, which end with its leaving.
  void run(std::initializer_list<const char*> names) {
    // Keys are queued before the call because colour_setup reads its input only while it runs.
    keys(names);
    colour_setup(program);
  }
  // The grid cursor: 0x08 in the cell, the triangles above its column and beside its row.
  void expect_cursor_at(int row, int col) {
    EXPECT_EQ(machine.ch(row, col), 0x08);
    // The cursor cell takes the attribute of the grid cell it covers: 0 at (1, 60), and 15 × 16 +
    // 15 = 0xFF at (16, 75).
    EXPECT_EQ(machine.attr(row, col), (row - 1) * 16 + (col - 60));
    EXPECT_EQ(machine.ch(0, col), 0x1F);
    EXPECT_EQ(machine.ch(row, 59), 0x10);
    // The side marker is drawn in the normal colour, not in a grid attribute.
    EXPECT_EQ(machine.attr(row, 59), program.settings.attr_normal);
    EXPECT_EQ(machine.attr(1, 50), (row - 1) * 16 + (col - 60)) << "the Color sample";
    // Counting over the whole top span and side column proves that a move erased the earlier
    // markers, not just that it added new ones.
    int carets = 0, triangles = 0;
    for (int c = 60; c <= 75; ++c) carets += machine.ch(0, c) == 0x1F;
    for (int r = 1; r <= 16; ++r) triangles += machine.ch(r, 59) == 0x10;
    EXPECT_EQ(carets, 1) << "the old marker above the grid is gone";
    EXPECT_EQ(triangles, 1) << "the old marker beside the grid is gone";
  }
};

TEST_F(ColourSetup, GridTextAndLegend) {
  machine.start([&] { colour_setup(program); });
  const SettingsRecord& s = program.settings;
  for (int row = 1; row <= 16; ++row) {
    for (int col = 60; col <= 75; ++col) {
      // At start the cursor covers the first cell, so only the other 255 cells show the star.
      if (row == 1 && col == 60) continue;
      EXPECT_EQ(machine.ch(row, col), '*');
      EXPECT_EQ(machine.attr(row, col), (row - 1) * 16 + (col - 60)) << row << ' ' << col;
    }
  }
  // The last cell carries the highest attribute, 15 × 16 + 15.
  EXPECT_EQ(machine.attr(16, 75), 0xFF);
  expect_cursor_at(1, 60);
  EXPECT_EQ(machine.text(1, 50, 8), " Color: ");
  // The sample after the label is painted in the attribute under the cursor, which is 0x00 on the
  // first cell.
  EXPECT_EQ(machine.attr(1, 57), 0x00);

  EXPECT_EQ(machine.text(1, 1, 34), "Pick one of these to change colors");
  // Columns 2, 17, 28, 36 and 45 are the bracketed letters of the row 4 legend; each has a marker
  // above it on row 2 and is drawn in the highlight colour.
  for (int col : {2, 17, 28, 36, 45}) {
    EXPECT_EQ(machine.ch(2, col), 0x1F) << col;
    EXPECT_EQ(machine.attr(4, col), s.attr_highlight) << col;
  }
  EXPECT_EQ(machine.text(4, 1, 51), "[N]ormal text  [H]ilight  [M]ark  [T]oday  [C]ursor");
  EXPECT_EQ(machine.text(6, 1, 38), "Here is what your text will look like.");
  EXPECT_EQ(machine.text(7, 1, 17), "in NORMAL   text.");
  EXPECT_EQ(machine.text(2, 50, 8), "NORMAL  ");
  EXPECT_EQ(machine.text(9, 1, 42), "Cursor to the desired color attribute --->");
  EXPECT_EQ(machine.text(10, 1, 39), "then press [Enter].     [Esc] to leave.");
  // The end of row 10 and the cleared bottom row both use the colour of the item being edited,
  // which is normal by default.
  EXPECT_EQ(machine.attr(10, 39), s.attr_normal) << "in the colour being changed";
  EXPECT_EQ(machine.attr(24, 0), s.attr_normal);

  const char* const legend[] = {"NORMAL  ", "HIGHLITE", "MARK    ", "TODAY   ", "CURSOR  "};
  const std::uint8_t colours[] = {s.attr_normal, s.attr_highlight, s.attr_mark, s.attr_today,
                                  s.attr_cursor};
  // Each item's name sits on rows 18 to 22, with a swatch at column 67 in that item's current
  // colour.
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(machine.text(18 + i, 60, 8), legend[i]);
    EXPECT_EQ(machine.attr(18 + i, 67), colours[i]);
  }
  // The redraw request is already set while the screen is still open.
  EXPECT_TRUE(program.run.refresh_request);
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

struct PickCase {
  const char* what;
  std::vector<const char*> keys;
  std::uint8_t highlight;
};

TEST_F(ColourSetup, EnterStoresTheAttributeUnderTheCursor) {
  // Setting colour_item to 2 makes highlight the edited item even when no letter is typed, so each
  // case reads attr_highlight. Down plus 15 Rights gives 16 + 15 = 0x1F; 20 Rights stop at column
  // 75, giving 0x0F; 20 Downs stop at row 16, giving 15 × 16 = 0xF0.
  const PickCase cases[] = {
      {"at once", {"H", "Enter"}, 0x00},
      {"row 2, column 75",
       {"h", "Down", "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Right",
        "Right", "Right", "Right", "Right", "Right", "Right", "Right", "Enter"},
       0x1F},
      {"Up and Left stop at the first cell", {"H", "Up", "Left", "Enter"}, 0x00},
      {"Right stops at column 75", std::vector<const char*>(20, "Right"), 0x0F},
      {"Down stops at row 16", std::vector<const char*>(20, "Down"), 0xF0},
      {"keys other than the listed ones are ignored", {"x", "Tab", "F5", "Down", "Enter"}, 0x10},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh machine and program, so neither stored attributes nor the cursor
    // carry over.
    platform::TestMachine m;
    Program p(m);
    p.colours.colour_item = 2;
    for (const char* key : c.keys) {
      if (std::string(key).size() == 1) {
        m.type(key);
      } else {
        m.press(key);
      }
    }
    // Cases that only move get an Enter to store the cell, and every case ends with Esc so that
    // colour_setup returns.
    if (c.keys.back() != std::string("Enter")) m.press("Enter");
    m.press("Esc");
    colour_setup(p);
    EXPECT_EQ(p.settings.attr_highlight, c.highlight);
    // Editing highlight leaves normal at its default.
    EXPECT_EQ(p.settings.attr_normal, SettingsRecord::defaults().attr_normal);
  }
}

TEST_F(ColourSetup, EnterAtOnceGivesBlackOnBlackAndLeavingRestores) {
  // Writing at (12, 40) leaves the text cursor at (12, 41), and leaving the screen must put it
  // back there.
  ui::put_text_at(program.kit, 12, 40, "x", 0x07);
  before = machine.video();
  // With no item letter typed, normal is edited, so Enter on the first cell stores 0x00.
  run({"Enter", "Esc"});
  EXPECT_EQ(program.settings.attr_normal, 0x00);
  EXPECT_TRUE(screen_restored()) << "the screen comes back in the old colours";
  EXPECT_EQ(machine.video().cursor_row(), 12);
  EXPECT_EQ(machine.video().cursor_col(), 41);
  EXPECT_FALSE(machine.video().cursor_visible());
  EXPECT_TRUE(machine.mouse().pointer_visible());
  EXPECT_TRUE(program.run.refresh_request);
}

TEST_F(ColourSetup, MovesMarkTheCursorAndGiveTheStarBack) {
  // Down, Right, Right move the cursor from (1, 60) to (2, 62), whose attribute is 0x12.
  keys({"Down", "Right", "Right"});
  machine.start([&] { colour_setup(program); });
  expect_cursor_at(2, 62);
  EXPECT_EQ(machine.ch(1, 60), '*');
  // Cells the cursor passed over get their star back in their own attribute: 0x00 at (1, 60) and
  // 16 + 1 = 0x11 at (2, 61).
  EXPECT_EQ(machine.attr(1, 60), 0x00);
  EXPECT_EQ(machine.ch(2, 61), '*');
  EXPECT_EQ(machine.attr(2, 61), 0x11);
  EXPECT_EQ(machine.attr(0, 60), program.settings.attr_normal);

  // 14 more Downs and 13 more Rights reach (16, 75); the extra Down and Right below leave it
  // there.
  for (int i = 0; i < 14; ++i) machine.press("Down");
  for (int i = 0; i < 13; ++i) machine.press("Right");
  machine.settle();
  expect_cursor_at(16, 75);
  machine.press("Down");
  machine.press("Right");
  machine.settle();
  expect_cursor_at(16, 75);
  machine.press("Enter");
  machine.settle();
  expect_cursor_at(16, 75);  // Enter redraws with the cursor where it was
  // Enter stores 0xFF into normal, the edited item, and the redraw then clears the screen in that
  // colour.
  EXPECT_EQ(program.settings.attr_normal, 0xFF);
  EXPECT_EQ(machine.attr(24, 0), 0xFF) << "the screen is cleared in the new colour";
  // Button 1 is the right button; it leaves the screen even though the click lands outside the
  // grid.
  machine.click(5, 5, 1);  // the right button leaves
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_TRUE(screen_restored());
}

TEST_F(ColourSetup, TodayColoursTheTextAndTheLabel) {
  // A distinct today colour, 0x4E, shows which cells follow the edited item.
  program.settings.attr_today = 0x4E;
  keys({"t"});
  machine.start([&] { colour_setup(program); });
  EXPECT_EQ(machine.text(7, 1, 17), "in TODAY    text.");
  EXPECT_EQ(machine.text(2, 50, 8), "TODAY   ");
  // These cells cover the heading, the sample text, row 10 and the label on the right, and all of
  // them take the edited item's colour.
  const std::pair<int, int> in_today[] = {{1, 1}, {6, 30}, {7, 4}, {7, 11}, {10, 1}, {2, 50}};
  for (const auto& [row, col] : in_today) {
    EXPECT_EQ(machine.attr(row, col), 0x4E) << row << ' ' << col;
  }
  // The [T]oday letter keeps the highlight colour even while its item is the one selected.
  EXPECT_EQ(machine.attr(4, 36), program.settings.attr_highlight);
  // Typing c while the screen is open switches to the cursor item; both the sample label and the
  // heading follow it.
  machine.press("c");
  machine.settle();
  EXPECT_EQ(machine.text(7, 4, 8), "CURSOR  ");
  EXPECT_EQ(machine.attr(1, 1), program.settings.attr_cursor);
  machine.press("Esc");
  machine.settle();
}

TEST_F(ColourSetup, ReopeningKeepsTheItemAndResetsTheCursor) {
  // Moving without Enter changes no colour, but the chosen item, today (4), is kept for the next
  // opening.
  run({"T", "Down", "Right", "Down", "Esc"});
  EXPECT_EQ(program.colours.colour_item, 4);
  EXPECT_EQ(program.settings.attr_today, SettingsRecord::defaults().attr_today);
  // The second opening puts the cursor back on the first cell, so Enter stores 0x00 into the kept
  // today item.
  run({"Enter", "Esc"});
  EXPECT_EQ(program.settings.attr_today, 0x00);
  EXPECT_EQ(program.settings.attr_normal, SettingsRecord::defaults().attr_normal);
}

}  // namespace
}  // namespace lorvane::help
