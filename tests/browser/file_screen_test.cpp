/*
 * Drives the file-browser screen on the simulated machine that BrowserTest provides. Each test
 * queues keys, clicks, wheel notches or a held button, then runs the screen through
 * run_file_screen or show_entry_info. It then checks the characters and attributes left on the
 * 80-column text screen, the command byte returned, and the settings, request flags and entry
 * markers that changed. Most tests end their input with Esc so the loop returns once the steps
 * under test are done. FileScreenTest fills the drive with one directory and three files, which
 * gives every test fixed slot positions to click and check.
 */
#include "browser/file_screen.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "browser_fixture.h"

namespace lorvane::browser {
namespace {

class FileScreenTest : public BrowserTest {
 protected:
  // A.TXT is 500 bytes long and gets a fixed stamp so that InformationLine can expect "0500",
  // "Jan.  5  1993" and "9:05 AM". rebuild runs last so the list reads all four entries.
  void SetUp() override {
    make_dir('C', "DIR");
    machine.write_file('C', "A.TXT", std::string(500, 'a'));
    machine.write_file('C', "B.TXT", "b");
    machine.write_file('C', "C.TXT", "c");
    machine.set_file_stamp('C', "A.TXT", {1993, 1, 5, 2}, {9, 5, 0, 0});
    rebuild();
  }
  // Slots of this directory: DIR (5,1), A.TXT (6,1), B.TXT (7,1), C.TXT (8,1).
};

TEST_F(FileScreenTest, LayoutOfTheScreen) {
  EXPECT_EQ(machine.text(0, 1, 14), " LORVANE V6.6 ");
  EXPECT_EQ(machine.attr(0, 1), p.settings.attr_mark);
  EXPECT_EQ(machine.text(0, 22, 4), "C:\\\xCD");
  EXPECT_EQ(machine.ch(0, 38), 0xCB);
  EXPECT_EQ(
      machine.text(3, 0, 80),
      "\xBAL:    R:   80 \xBA View  \xBA Print \xBA File \xBA X Drive \xBA Dir \xBA Set  \xBA "
      "Help \xBA Quit Lv  \xBA");
  EXPECT_EQ(machine.attr(3, 17), p.settings.attr_highlight);  // the V of View
  EXPECT_EQ(machine.attr(3, 18), p.settings.attr_normal);
  // Each divider column of the menu bar carries one byte on row 2 and another on row 4. Column 38
  // is left out because row 2 has a different byte there, and row 0 also has a joint at that
  // column.
  for (int col : {15, 23, 31, 48, 54, 61, 68}) {
    EXPECT_EQ(machine.ch(2, col), 0xCB) << col;
    EXPECT_EQ(machine.ch(4, col), 0xCA) << col;
  }
  EXPECT_EQ(machine.ch(2, 38), 0xCE);
  EXPECT_EQ(machine.ch(4, 38), 0xCA);
  EXPECT_EQ(machine.ch(2, 79), 0xB9);
  EXPECT_EQ(machine.ch(4, 79), 0xBC);
  EXPECT_EQ(machine.ch(4, 0), 0xC8);
  EXPECT_EQ(machine.text(2, 3, 9), ":Margins:");
  EXPECT_EQ(machine.attr(2, 3), p.settings.attr_today);
  EXPECT_EQ(machine.text(3, 1, 13), "L:    R:   80");
  // Row 24 is the status line. StatusLineClicks and PrintModeDigitLeavesTheBar rely on its fixed
  // columns, with the print-mode digit at column 12.
  EXPECT_EQ(machine.text(24, 0, 42), "INS\xBA Pmode: 0\xBA Header: OFF \xBA All Tag Tog \xBA");
  EXPECT_EQ(machine.text(24, 43, 26), "IBM Box Graphics         \xBA");
  EXPECT_EQ(machine.ch(24, 72), 0x0E);
  EXPECT_EQ(machine.attr(24, 72), p.settings.attr_cursor);  // sound on
  EXPECT_EQ(machine.attr(24, 70), p.settings.attr_highlight);
  EXPECT_EQ(machine.attr(24, 0), p.settings.attr_highlight);
  // The free space depends on the host disk, so the test only checks that these eight columns are
  // not blank.
  EXPECT_NE(machine.text(1, 69, 8), "        ");  // free space
  EXPECT_EQ(machine.attr(1, 69), p.settings.attr_mark);
  EXPECT_EQ(machine.text(4, 1, 11), std::string(11, '\xCD'));
}

// Every key listed ends the loop with its own command byte, so each run of the screen consumes
// exactly one queued key.
TEST_F(FileScreenTest, KeysThatReturnACommand) {
  struct Case {
    const char* key;
    std::uint8_t command;
  };
  const Case cases[] = {{"q", 0x1B},     {"Esc", 0x1B}, {"F1", 'H'},     {"v", 'V'},
                        {"Enter", 0x0D}, {"x", 'X'},    {"Ctrl-B", 0x02}};
  for (const Case& c : cases) {
    machine.press(c.key);
    EXPECT_EQ(run_file_screen(), c.command) << c.key;
  }
  EXPECT_EQ(p.settings.mouse_reversed, 1);
}

// These keys set flags for the main loop to act on instead of returning a command.
TEST_F(FileScreenTest, RequestsForTheMainLoop) {
  machine.press("Ctrl-X");
  run_file_screen();
  EXPECT_TRUE(p.run.rescan_request);
  EXPECT_EQ(p.settings.sort_mode, 1);
  machine.press("Ctrl-R");
  run_file_screen();
  EXPECT_TRUE(p.run.refresh_request);
  machine.press("Ctrl-P");
  run_file_screen();
  EXPECT_TRUE(p.run.print_range_request);
  // Alt-D asks a question, which is answered with n here. The screen still records Alt-D as its
  // last key and sounds a warning beep.
  machine.press("Alt-D");
  machine.press("n");  // the delete's question
  run_file_screen();
  EXPECT_EQ(p.file_screen_state.last_key, platform::alt_letter('D'));
  ASSERT_FALSE(machine.beeps().empty());
  EXPECT_EQ(machine.beeps().back(), platform::BeepKind::warning);
}

// Down moves the bar from DIR at (5,1) to A.TXT at (6,1). The digit 2 then sets print_mode and
// rewrites column 12 of the status line, without moving the bar or taking away its cursor
// attribute.
TEST_F(FileScreenTest, PrintModeDigitLeavesTheBar) {
  machine.press("Down");
  machine.press("2");
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(machine.ch(24, 12), '2');
  EXPECT_EQ(p.settings.print_mode, 2);
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
  EXPECT_EQ(machine.attr(6, 1), p.settings.attr_cursor);
}

TEST_F(FileScreenTest, SettingTogglesAndTheirIndicators) {
  struct Case {
    const char* key;
    int col;
    std::uint8_t SettingsRecord::*field;
    bool on_when_set;
  };
  const Case cases[] = {
      {"Alt-M", 74, &SettingsRecord::auto_advance, true},
      {"Alt-S", 72, &SettingsRecord::sound_off, false},
      {"Ctrl-F", 78, &SettingsRecord::filter_on, true},
      {"Ctrl-N", 76, &SettingsRecord::line_numbers, true},
  };
  for (const Case& c : cases) {
    // Each key is pressed twice, which checks both directions and leaves the setting as it started
    // for the next case.
    for (int round = 0; round < 2; ++round) {
      const std::uint8_t before = p.settings.*c.field;
      machine.press(c.key);
      run_file_screen();
      const std::uint8_t now = p.settings.*c.field;
      EXPECT_EQ(now, before == 0 ? 1 : 0) << c.key;
      // An indicator is lit in attr_cursor when its setting is on. For sound_off, on_when_set is
      // false, so that indicator is lit while the field is 0, as the layout test expects with
      // sound on.
      const bool on = (now != 0) == c.on_when_set;
      EXPECT_EQ(machine.attr(24, c.col), on ? p.settings.attr_cursor : p.settings.attr_highlight)
          << c.key;
    }
  }
  machine.press("Alt-B");
  run_file_screen();
  EXPECT_EQ(machine.text(24, 43, 26), "User Defined Box Graphics\xBA");
  // After Alt-F and Esc, attr_cursor is 0xEE. Both the lit indicator at column 70 and the bar on
  // DIR at (5,1) are redrawn with the new value.
  machine.press("Alt-F");
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(p.settings.attr_cursor, 0xEE);
  EXPECT_EQ(machine.attr(24, 70), p.settings.attr_cursor);
  EXPECT_EQ(machine.attr(5, 1), 0xEE);
}

TEST_F(FileScreenTest, SpaceTagsAndAdvances) {
  put_cursor(6, 1);
  machine.press("Space");
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(marker_at(6, 1), marker::tagged);
  EXPECT_EQ(cursor(), std::make_pair(6, 1));

  // With auto_advance set, the second Space untags A.TXT, since Space toggles the tag. The bar
  // then moves on to B.TXT and the old slot gets back its normal attribute.
  p.settings.auto_advance = 1;
  machine.press("Space");
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(marker_at(6, 1), marker::plain);
  EXPECT_EQ(cursor(), std::make_pair(7, 1));
  EXPECT_EQ(machine.attr(6, 1), p.settings.attr_normal);
}

// Uses the bare BrowserTest with no files made, so the list has no pages. A right click there must
// still wait for its release and then take the Esc, or program_finished stays false.
TEST_F(BrowserTest, RightButtonOverAnEmptyListWaitsForItsRelease) {
  rebuild();
  ASSERT_EQ(p.file_list.page_count, 0u);
  machine.click(10, 20, 1);
  machine.press("Esc");
  machine.start([this] { file_screen(p, opener()); });
  EXPECT_TRUE(machine.program_finished()) << "the release and the Esc both arrived";
}

// Pressing # over an untagged entry asks nothing. Once Space tags A.TXT, # asks for a copy count,
// and the typed 150 is held at 99.
TEST_F(FileScreenTest, CopiesOfATaggedEntry) {
  put_cursor(6, 1);
  machine.press("#");
  run_file_screen();  // untagged: nothing is asked
  EXPECT_EQ(marker_at(6, 1), marker::plain);

  machine.press("Space");
  machine.press("#");
  machine.type("150");
  machine.press("Enter");
  run_file_screen();
  EXPECT_EQ(marker_at(6, 1), marker::tagged);
  EXPECT_EQ(p.file_list.copies(), 99);

  // While the bar is on the tagged entry, the title row shows its copy count. Moving the bar to
  // the untagged B.TXT brings the title back.
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(machine.text(0, 0, 17), " Copies:    99   ");
  machine.press("Down");
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(machine.text(0, 1, 14), " LORVANE V6.6 ");
}

TEST_F(FileScreenTest, InformationLine) {
  struct Case {
    int row;
    std::string text;
    std::uint8_t attr;
  };
  // For A.TXT the name is padded to 18 columns and "FILE SIZE" takes 9, so the 9-column size field
  // starts at column 1 + 18 + 9 = 28. Row 9 lies past C.TXT at (8,1) and shows the not-a-text-file
  // message.
  const Case cases[] = {
      {5, " DIRECTORY \xBA", 0x70},
      {6,
       "A.TXT" + std::string(13, ' ') + "FILE SIZE" + "     0500" + std::string(4, ' ') +
           "Jan.  5  1993 " + "  9:05 AM",
       p.settings.attr_highlight},
      {9, " Not a Valid Text File!", p.settings.attr_cursor},
  };
  for (const Case& c : cases) {
    put_cursor(c.row, 1);
    show_entry_info(p);
    EXPECT_EQ(machine.text(1, 1, static_cast<int>(c.text.size())), c.text) << c.row;
    EXPECT_EQ(machine.attr(1, 1), c.attr) << c.row;
  }
  // Alt-I turns info_on off and blanks the first 37 columns of row 1.
  machine.press("Alt-I");
  machine.press("Esc");
  run_file_screen();
  EXPECT_FALSE(p.file_screen_state.info_on);
  EXPECT_EQ(machine.text(1, 1, 37), std::string(37, ' '));
}

// truncate makes B.TXT 700,000,000 bytes long, which is shown in kilobytes. 700,000,000 / 1024 =
// 683,593.75, so the field shows 683593K, right-aligned in the 9 columns starting at column 28.
TEST_F(FileScreenTest, SizesBeyondTheCellsChangeUnit) {
  const std::string path = machine.drive_root('C') + "/B.TXT";
  ASSERT_EQ(truncate(path.c_str(), 700'000'000), 0);
  put_cursor(7, 1);
  show_entry_info(p);
  EXPECT_EQ(machine.text(1, 28, 9), "  683593K");
}

// The bar starts on DIR. The click at column 5 moves it to B.TXT, and the next click on the same
// entry returns Enter (0x0D), with DIR back in the highlight attribute.
TEST_F(FileScreenTest, LeftClicksMoveTheBarAndASecondOneReturnsEnter) {
  machine.click(7, 20);  // column 14 of row 7 is empty: the bar stays
  machine.click(7, 5);
  machine.click(7, 9);
  EXPECT_EQ(run_file_screen(), 0x0D);
  EXPECT_EQ(cursor(), std::make_pair(7, 1));
  EXPECT_EQ(machine.attr(7, 1), p.settings.attr_cursor);
  EXPECT_EQ(machine.attr(5, 1), p.settings.attr_highlight);
}

// Column 20 falls in View, 42 in X Drive, and 78 in Quit, which returns the same byte as Esc. The
// click at 79 is ignored, so F1 is the next input the loop acts on.
TEST_F(FileScreenTest, MenuBarClicks) {
  // The command comes while the button is down; the menu it opens waits for the release.
  const auto command = [&] {
    const std::uint8_t result = run_file_screen();
    ui::mouse_wait_release(p.kit);
    return result;
  };
  machine.click(3, 20);
  EXPECT_EQ(command(), 'V');
  machine.click(3, 42);
  EXPECT_EQ(command(), 'X');
  machine.click(3, 78);
  EXPECT_EQ(command(), 0x1B);
  machine.click(3, 79);  // beyond the bar: nothing
  machine.press("F1");
  EXPECT_EQ(run_file_screen(), 'H');
}

// The clicks at column 79 land on the menu bar's border and beside the filter indicator at column
// 78. Both must be ignored: F1 still returns its command and filter_on stays 0.
TEST_F(FileScreenTest, ClicksAtColumn79DoNothingWithinTheListsPointerLimits) {
  // The pointer cannot reach column 79; a terminal still reports clicks there.
  ui::mouse_limits_list(p.kit);
  machine.click(3, 79);
  machine.click(24, 79);
  machine.press("F1");
  EXPECT_EQ(run_file_screen(), 'H') << "no quit prompt";
  EXPECT_EQ(p.settings.filter_on, 0);
}

// Positive notches move the bar down. Starting from DIR at row 5, three notches down and one up
// leave it at row 5 + 3 - 1 = 7, on B.TXT.
TEST_F(FileScreenTest, WheelMovesTheBarOneEntryANotch) {
  machine.wheel(3);
  machine.wheel(-1);
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(cursor(), std::make_pair(7, 1));
}

// Column 74 toggles auto_advance, and column 8 in the Pmode field steps print_mode from 0 to 1.
// Column 30 in "All Tag Tog" tags the files while DIR keeps its directory marker, and the
// separator at 13 does nothing.
TEST_F(FileScreenTest, StatusLineClicks) {
  machine.click(24, 74);
  machine.click(24, 8);
  machine.click(24, 30);
  machine.click(24, 13);  // a separator
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(p.settings.auto_advance, 1);
  EXPECT_EQ(machine.attr(24, 74), p.settings.attr_cursor);
  EXPECT_EQ(p.settings.print_mode, 1);
  EXPECT_EQ(machine.ch(24, 12), '1');
  EXPECT_EQ(marker_at(6, 1), marker::tagged);  // All Tag Tog
  EXPECT_EQ(marker_at(5, 1), marker::directory);
  // A second click on column 74 turns auto_advance off, and its indicator goes back to the
  // highlight attribute.
  machine.click(24, 74);
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(machine.attr(24, 74), p.settings.attr_highlight);
}

// A right click off the entries toggles the tag of the entry under the bar, so the clicks on row
// 12 and row 4 both act on B.TXT. A right click on A.TXT moves the bar there first and then tags
// it.
TEST_F(FileScreenTest, RightClicksTagTheEntryUnderTheBar) {
  put_cursor(7, 1);
  machine.click(12, 30, 1);  // an empty slot
  machine.click(4, 30, 1);   // the row above the slots
  machine.click(6, 3, 1);    // A.TXT
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(marker_at(7, 1), marker::plain);  // tagged by the first click, untagged by the second
  EXPECT_EQ(marker_at(6, 1), marker::tagged);
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
}

// With auto_advance on, holding the right button tags A.TXT, moves the bar on and tags B.TXT. The
// pointer moves with the bar: its y coordinate divided by 8 gives the bar's row.
TEST_F(FileScreenTest, HoldingTheRightButtonTagsDownTheColumn) {
  p.settings.auto_advance = 1;
  machine.hold(6, 3, 1, 10);
  machine.press("Esc");
  run_file_screen();
  EXPECT_EQ(marker_at(6, 1), marker::tagged);
  EXPECT_EQ(marker_at(7, 1), marker::tagged);
  EXPECT_EQ(p.kit.mouse.mouse_y / 8, p.kit.screen.cursor_row);
}

// Inside DIR with 112 files, the first slot holds ".". After PgDn that slot reads "." with the
// ROOT label in the highlight attribute, and entry_dir_path for it gives "\\.".
TEST_F(FileScreenTest, RootLabelOnTheFirstPageOfASubdirectory) {
  make_files(112, "DIR");
  ASSERT_EQ(p.machine.dos().change_directory("\\DIR"), 0);
  rebuild();
  EXPECT_EQ(name_at(5, 1), ".");
  machine.press("PgDn");
  run_file_screen();
  EXPECT_EQ(machine.text(5, 1, 11), ".  ROOT    ");
  EXPECT_EQ(machine.attr(5, 1), p.settings.attr_highlight);
  put_cursor(5, 1);
  EXPECT_EQ(entry_dir_path(p), "\\.");

  // Not at the root itself.
  ASSERT_EQ(p.machine.dos().change_directory("\\"), 0);
  // Back at the root with 114 more files, two PgDn set first_page true again, and the first slot
  // there names DIR with no root label.
  make_files(114);
  rebuild();
  machine.press("PgDn");
  run_file_screen();
  machine.press("PgDn");
  run_file_screen();
  EXPECT_TRUE(p.file_screen_state.first_page);
  EXPECT_EQ(name_at(5, 1), "DIR");
}

// The click on row 4, column 5 pages the list, so the first slot then holds F111.TXT.
TEST_F(FileScreenTest, PageDownLabelClick) {
  make_files(120);
  rebuild();
  machine.click(4, 5);
  run_file_screen();
  EXPECT_EQ(name_at(5, 1), "F111.TXT");
}

}  // namespace
}  // namespace lorvane::browser
