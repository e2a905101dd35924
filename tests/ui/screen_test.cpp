/*
 * Tests screen output and saved windows. put_text and put_text_at are checked with their control
 * bytes: 0x0D breaks to the window's left, 0x00 ends the text and 0x01 highlights the next
 * character. Other tests cover transparent spaces, set_cursor, frames and the save stack with its
 * byte limit, cursor steps, colour cycling, remembered attributes, menu-row painting and video
 * detection from BIOS data. The kit cursor and the hardware cursor are checked together.
 */
#include "ui/screen.h"

#include <array>

#include "ui/kit_fixture.h"

namespace lorvane::ui {
namespace {

using ScreenTest = KitTest;

TEST_F(ScreenTest, LineBreakReturnsToWindowLeftAndCursorFollows) {
  kit.screen.win_left = 10;
  kit.screen.cursor_row = 3;
  kit.screen.cursor_col = 12;
  // The length 6 is given explicitly so that the 0x00 and the D after it belong to the view.
  put_text(kit, std::string_view("AB\rC\0D", 6));
  EXPECT_EQ(machine.text(3, 12, 2), "AB");
  EXPECT_EQ(machine.ch(4, 10), 'C');
  // The 0x00 ends the text, so the D is never written.
  EXPECT_EQ(machine.ch(4, 11), ' ');  // nothing after the 0x00
  EXPECT_EQ(kit.screen.cursor_row, 4);
  EXPECT_EQ(kit.screen.cursor_col, 11);
  EXPECT_EQ(machine.video().cursor_row(), 4);
  EXPECT_EQ(machine.video().cursor_col(), 11);
}

TEST_F(ScreenTest, MarkedCharacterTakesHighlightThenTextAttrReturns) {
  kit.screen.text_attr = 0x17;
  put_text_at(kit, 2, 0, "\x01QR\x0A", 0x17);
  // 0x0A is written as a character rather than a line break, and the 0x01 marker takes no cell
  // itself.
  EXPECT_EQ(machine.text(2, 0, 3), "QR\x0A");
  EXPECT_EQ(machine.attr(2, 0), settings.attr_highlight);
  EXPECT_EQ(machine.attr(2, 1), 0x17);
  EXPECT_EQ(machine.attr(2, 2), 0x17);
  EXPECT_EQ(kit.screen.text_attr, 0x17);
  EXPECT_EQ(kit.screen.cursor_col, 3);
}

TEST_F(ScreenTest, TransparentSpacesLeaveTheCellUnder) {
  fill_screen_with_pattern();
  const platform::Cell under = machine.video().at(6, 21);
  kit.screen.transparent_spaces = true;
  put_text_at(kit, 6, 20, "X Y", 0x4F);
  EXPECT_EQ(machine.ch(6, 20), 'X');
  // A space leaves the cell under it, both character and attribute, yet the column still moves on,
  // so Y lands at column 22.
  EXPECT_EQ(machine.video().at(6, 21), under);
  EXPECT_EQ(machine.ch(6, 22), 'Y');
  EXPECT_EQ(machine.attr(6, 22), 0x4F);
  EXPECT_EQ(kit.screen.cursor_col, 23);
}

TEST_F(ScreenTest, TextPastColumn79RunsOnInVideoMemoryWhileTheColumnCounts) {
  put_text_at(kit, 0, 79, "AB", 0x07);
  EXPECT_EQ(machine.ch(0, 79), 'A');
  EXPECT_EQ(machine.ch(1, 0), 'B');
  EXPECT_EQ(kit.screen.cursor_row, 0);
  // The column counts on to 81, two past 79, and the row is not advanced, even though video memory
  // runs on into row 1.
  EXPECT_EQ(kit.screen.cursor_col, 81);
}

TEST_F(ScreenTest, SetCursorCorrectsANegativeRowOnly) {
  // 255 is the byte that a row of -1 wraps to. set_cursor turns it into 0 but leaves column 85 as
  // it is.
  kit.screen.cursor_row = 255;
  kit.screen.cursor_col = 85;
  set_cursor(kit);
  EXPECT_EQ(kit.screen.cursor_row, 0);
  EXPECT_EQ(machine.video().cursor_row(), 0);
  EXPECT_EQ(machine.video().cursor_col(), 85);
}

TEST_F(ScreenTest, FrameOnTheTopRows) {
  kit.screen.text_attr = 0x1E;
  set_window(kit.screen, 0, 0, 2, 79);
  // The window spans rows 0 to 2 across all 80 columns.
  draw_frame(kit);
  EXPECT_EQ(machine.ch(0, 0), 0xC9);
  EXPECT_EQ(machine.ch(0, 79), 0xBB);
  EXPECT_EQ(machine.ch(2, 0), 0xC8);
  EXPECT_EQ(machine.ch(2, 79), 0xBC);
  EXPECT_EQ(machine.ch(1, 0), 0xBA);
  EXPECT_EQ(machine.ch(1, 79), 0xBA);
  EXPECT_EQ(machine.ch(1, 1), ' ');
  for (int col = 1; col < 79; ++col) {
    EXPECT_EQ(machine.ch(0, col), 0xCD) << col;
    EXPECT_EQ(machine.ch(2, col), 0xCD) << col;
  }
  EXPECT_EQ(machine.attr(2, 79), 0x1E);
  EXPECT_EQ(machine.ch(3, 0), ' ');
  // draw_frame finishes on the bottom-left corner, so the cursor is left at row 2, column 0.
  EXPECT_EQ(kit.screen.cursor_row, 2);  // the last corner written
  EXPECT_EQ(kit.screen.cursor_col, 0);
}

TEST_F(ScreenTest, SaveStackHoldsTwoFullScreensAndThenOnlySmallRegions) {
  fill_screen_with_pattern();
  kit.screen.text_attr = 0x70;
  set_window(kit.screen, 0, 0, 24, 79);
  ASSERT_TRUE(save_window(kit));
  // save_window clears the saved region to blanks in text_attr.
  EXPECT_EQ(machine.video().at(12, 40), (platform::Cell{' ', 0x70}));
  put_text_at(kit, 0, 0, "second", 0x07);
  set_window(kit.screen, 0, 0, 24, 79);
  ASSERT_TRUE(save_window(kit));
  put_text_at(kit, 0, 0, "third", 0x07);

  set_window(kit.screen, 0, 0, 24, 79);
  // A third full screen does not fit, and the refused save leaves the screen uncleared.
  EXPECT_FALSE(save_window(kit));
  EXPECT_EQ(machine.text(0, 0, 5), "third");  // refused: nothing cleared either

  set_window(kit.screen, 10, 10, 14, 19);  // 10 x 5
  // A 10 by 5 region of 50 cells still fits after the refusal.
  EXPECT_TRUE(save_window(kit));
  EXPECT_EQ(machine.text(0, 0, 5), "third");

  // Restores pop in reverse order, so the small region comes back first.
  restore_window(kit);  // the small region
  EXPECT_EQ(machine.text(0, 0, 5), "third");
  restore_window(kit);
  EXPECT_EQ(machine.text(0, 0, 6), "second");
  restore_window(kit);
  EXPECT_EQ(machine.video().at(0, 0), (platform::Cell{'A', 0}));
  // Cell (24, 79) held 'A' + 103 % 26, which is 'Z', with attribute 24 * 7 + 79 = 247.
  EXPECT_EQ(machine.video().at(24, 79), (platform::Cell{'A' + (24 + 79) % 26, 24 * 7 + 79}));
  const auto before = machine.video().cells();
  restore_window(kit);  // empty stack: nothing happens
  EXPECT_EQ(machine.video().cells(), before);
}

// Blocks of 6 + 936 and 6 + 4000 bytes leave 3858: a 24 x 80 block would need 6 + 3840 + the
// 6 of the end mark, which reaches 8800 exactly and is refused; 23 rows still fit.
TEST_F(ScreenTest, SaveStackRefusesABlockThatWouldReachItsEnd) {
  set_window(kit.screen, 0, 0, 5, 77);
  // Rows 0 to 5 by columns 0 to 77 make 6 * 78 cells, which at 2 bytes each is 936.
  ASSERT_TRUE(save_window(kit));
  set_window(kit.screen, 0, 0, 24, 79);
  ASSERT_TRUE(save_window(kit));
  // Rows 0 to 23 are 24 full rows, 24 * 80 * 2 = 3840 bytes, and are refused; rows 0 to 22 take
  // 3680 bytes and still fit.
  set_window(kit.screen, 0, 0, 23, 79);
  EXPECT_FALSE(save_window(kit));
  set_window(kit.screen, 0, 0, 22, 79);
  EXPECT_TRUE(save_window(kit));
}

TEST_F(ScreenTest, NestedRegionsComeBackExactly) {
  fill_screen_with_pattern();
  const auto original = machine.video().cells();

  kit.screen.text_attr = 0x1F;
  set_window(kit.screen, 4, 10, 15, 60);
  ASSERT_TRUE(save_window(kit));
  draw_frame(kit);
  put_text_at(kit, 5, 12, "outer", 0x1F);
  const auto with_outer = machine.video().cells();

  kit.screen.text_attr = 0x4E;
  set_window(kit.screen, 8, 40, 20, 75);  // overlaps the outer region and the screen under it
  ASSERT_TRUE(save_window(kit));
  draw_frame(kit);
  put_text_at(kit, 9, 42, "inner", 0x4E);

  // Popping the inner region brings back the screen with the outer frame. The window, the cursor
  // at the inner frame's bottom-left corner and text_attr still equal the values in force before
  // the pop.
  restore_window(kit);
  EXPECT_EQ(machine.video().cells(), with_outer);
  EXPECT_EQ(kit.screen.win_top, 8);
  EXPECT_EQ(kit.screen.win_left, 40);
  EXPECT_EQ(kit.screen.win_bottom, 20);
  EXPECT_EQ(kit.screen.win_right, 75);
  EXPECT_EQ(kit.screen.cursor_row, 20);
  EXPECT_EQ(kit.screen.cursor_col, 40);
  EXPECT_EQ(kit.screen.text_attr, 0x4E);

  restore_window(kit);
  EXPECT_EQ(machine.video().cells(), original);

  // The popped blocks are free again: two full screens fit once more.
  set_window(kit.screen, 0, 0, 24, 79);
  // Both saves succeed only if popping gave the space back.
  EXPECT_TRUE(save_window(kit));
  EXPECT_TRUE(save_window(kit));
}

TEST_F(ScreenTest, CursorStepsWrapBetweenRows) {
  struct Case {
    std::uint8_t row, col, back_row, back_col;
  };
  // Stepping back from (0, 0) stays put, and stepping back from column 0 goes to column 79 of the
  // row above.
  for (const Case c : std::array<Case, 3>{{{0, 0, 0, 0}, {5, 0, 4, 79}, {5, 7, 5, 6}}}) {
    kit.screen.cursor_row = c.row;
    kit.screen.cursor_col = c.col;
    cursor_back(kit.screen);
    EXPECT_EQ(kit.screen.cursor_row, c.back_row);
    EXPECT_EQ(kit.screen.cursor_col, c.back_col);
  }
  kit.screen.cursor_row = 5;
  kit.screen.cursor_col = 79;
  // Advancing from column 79 moves to row 6, column 0 and returns that cell's offset: 6 rows of
  // 160 bytes, which is 960.
  EXPECT_EQ(cursor_advance(kit), 6u * 160);
  EXPECT_EQ(kit.screen.cursor_col, 0);
  EXPECT_EQ(machine.video().cursor_row(), 6);
}

TEST_F(ScreenTest, NextColourKeepsTheOtherNibble) {
  struct Case {
    std::uint8_t attr, foreground, background;
  };
  // Only one nibble steps, and it wraps within itself: foreground turns 0x1F into 0x10, and
  // background turns 0xF7 into 0x07.
  for (const Case c :
       std::array<Case, 3>{{{0x1F, 0x10, 0x2F}, {0xF7, 0xF8, 0x07}, {0x00, 0x01, 0x10}}}) {
    kit.screen.text_attr = c.attr;
    next_foreground(kit.screen);
    EXPECT_EQ(kit.screen.text_attr, c.foreground);
    kit.screen.text_attr = c.attr;
    next_background(kit.screen);
    EXPECT_EQ(kit.screen.text_attr, c.background);
  }
}

TEST_F(ScreenTest, RememberedAttributeWritesUnderTheHardwareCursor) {
  machine.video().at(7, 3) = {'x', 0x5A};
  kit.screen.cursor_row = 7;
  kit.screen.cursor_col = 3;
  set_cursor(kit);
  // Takes the attribute 0x5A from under the hardware cursor, and the later write uses it instead
  // of text_attr 0x07.
  remember_cell_attr(kit);
  kit.screen.text_attr = 0x07;
  put_char_remembered_attr(kit, 'y');
  EXPECT_EQ(machine.video().at(7, 3), (platform::Cell{'y', 0x5A}));
}

TEST_F(ScreenTest, MenuRowIsPaintedBelowTheMenuBarOnly) {
  fill_screen_with_pattern();
  set_window(kit.screen, 0, 10, 24, 20);
  kit.screen.cursor_row = 3;
  paint_menu_row(kit, 0x31);
  // Row 3 is left untouched, so the cell keeps its pattern colour.
  EXPECT_EQ(machine.attr(3, 10), 3 * 7 + 10);
  kit.screen.cursor_row = 4;
  paint_menu_row(kit, 0x31);
  EXPECT_EQ(machine.attr(4, 9), 4 * 7 + 9);
  // On row 4 the painting starts at win_left 10, and each character stays: column 10 keeps 'A' +
  // (4 + 10) % 26, which is 'A' + 14.
  EXPECT_EQ(machine.video().at(4, 10), (platform::Cell{'A' + 14, 0x31}));
  EXPECT_EQ(machine.attr(4, 19), 0x31);
  EXPECT_EQ(machine.attr(4, 20), 4 * 7 + 20);  // win_right itself keeps its colour
}

TEST(ScreenVideo, SegmentAndStatusPortFromTheBiosData) {
  struct Case {
    std::uint16_t equipment, base_port, segment, status_port;
  };
  // In each case the status port is the base port plus 6. Equipment 0x0030 selects segment 0xB000,
  // and the other two select 0xB800.
  for (const Case c : std::array<Case, 3>{{{0x0030, 0x3B4, 0xB000, 0x3BA},
                                           {0x0020, 0x3D4, 0xB800, 0x3DA},
                                           {0x0010, 0x3D4, 0xB800, 0x3DA}}}) {
    platform::TestMachine machine;
    SettingsRecord settings = SettingsRecord::defaults();
    Kit kit(machine, settings);
    machine.bios().equipment_word = c.equipment;
    machine.bios().crt_base_port = c.base_port;
    detect_video(kit);
    EXPECT_EQ(kit.screen.video_segment, c.segment);
    EXPECT_EQ(kit.screen.crt_status_port, c.status_port);
  }
}

}  // namespace
}  // namespace lorvane::ui
