/*
 * Drives the file viewer end to end on a test machine: opening, paging, drawing of control bytes,
 * mouse and wheel input, the sliding read window and stopping long scans with Esc. Most tests use
 * the ViewerTest fixture, while table-driven tests build a fresh ViewerRig for each case so that
 * no state carries from one case to the next. A typical test views some text, sends keys or
 * clicks, and compares page() with page_of for the expected first and last numbered lines. It then
 * calls leave(). Checks made after leaving confirm that the screen, cursor, pointer and file
 * handles are as they were before viewing.
 */
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "viewer/viewer_fixture.h"

namespace lorvane::viewer {
namespace {

using platform::BeepKind;

// Fills the screen with a pattern that no viewer page can show.
void paint_pattern(platform::Video& video) {
  // All 25 rows by 80 columns get varied characters and attributes, so any cell the viewer fails
  // to put back shows up in a cells() comparison.
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      video.at(row, col) = {static_cast<std::uint8_t>('A' + (row + col) % 26),
                            static_cast<std::uint8_t>(0x10 + row % 7)};
    }
  }
}

TEST_F(ViewerTest, EmptyFileBeepsPausesAndComesBack) {
  paint_pattern(machine.video());
  const platform::Video before = machine.video();
  // An empty file gives exactly one normal beep and a wait of at least two seconds. The viewer
  // then returns with the screen untouched and no handle left open.
  view("");
  ASSERT_TRUE(machine.program_finished());
  EXPECT_EQ(machine.beeps(), std::vector<BeepKind>{BeepKind::normal});
  EXPECT_GE(machine.elapsed(), std::chrono::seconds(2));
  EXPECT_EQ(machine.video().cells(), before.cells());
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

TEST_F(ViewerTest, FileThatCannotBeOpenedComesBackAtOnce) {
  paint_pattern(machine.video());
  const platform::Video before = machine.video();
  // No file of this name is written, so opening fails; the viewer returns with no beep and an
  // unchanged screen.
  start("NOFILE.TXT");
  ASSERT_TRUE(machine.program_finished());
  EXPECT_TRUE(machine.beeps().empty());
  EXPECT_EQ(machine.video().cells(), before.cells());
}

TEST(ViewerLeaving, EveryWayOutPutsTheScreenCursorAndPointerBack) {
  // Each entry pairs a trace label with one way out: the Esc key, button index 1 clicked anywhere,
  // or a click on the Esc label, which the key bar shows on row 24 from column 19.
  const std::pair<const char*, std::function<void(platform::TestMachine&)>> ways[] = {
      {"Esc", [](platform::TestMachine& m) { m.press("Esc"); }},
      {"right button", [](platform::TestMachine& m) { m.click(24, 50, 1); }},
      {"Esc label", [](platform::TestMachine& m) { m.click(24, 20); }},
  };
  for (const auto& [what, way] : ways) {
    SCOPED_TRACE(what);
    ViewerRig rig;
    paint_pattern(rig.machine.video());
    // The cursor is put at row 7, column 14 before viewing. After leaving, both the text cursor
    // and the mouse pointer must be back there.
    rig.p.kit.screen.cursor_row = 7;
    rig.p.kit.screen.cursor_col = 14;
    const platform::Video before = rig.machine.video();
    rig.view(numbered_lines(40));
    // PgDn first, so that leaving happens from a page other than the first.
    rig.press("PgDn");
    way(rig.machine);
    rig.machine.settle();
    ASSERT_TRUE(rig.machine.program_finished());
    EXPECT_EQ(rig.machine.video().cells(), before.cells());
    EXPECT_EQ(rig.machine.video().cursor_row(), 7);
    EXPECT_EQ(rig.machine.video().cursor_col(), 14);
    EXPECT_EQ(rig.machine.mouse().pointer_row(), 7);
    EXPECT_EQ(rig.machine.mouse().pointer_col(), 14);
    // Leaving must also restore the pointer limits to the file screen's y_min of 24.
    EXPECT_EQ(rig.p.kit.mouse.y_min, 24) << "the file screen's pointer limits";
    EXPECT_EQ(rig.machine.dos().open_handle_count(), 0u);
  }
}

TEST_F(ViewerTest, ViewsTheEntryUnderTheListCursorAndLeavesTheListAsItWas) {
  machine.write_file('C', "ALPHA.TXT", "alpha\n");
  machine.write_file('C', "BETA.TXT", "beta\n");
  // Builds the file screen in order: drive, directory scan, files sorted, first page, then menu
  // and status line.
  browser::get_current_drive(p);
  ASSERT_TRUE(browser::scan_directory(p));
  browser::sort_list(p, browser::SortRun::files);
  browser::show_first_page(p);
  browser::draw_menu_and_status(p);
  int beta_row = -1;
  // The sort decides which row holds BETA.TXT, so the slots are searched for it; -1 stays if it is
  // not found.
  for (int row = browser::slot_top_row; row <= browser::slot_bottom_row; ++row)
    if (machine.text(row, browser::first_slot_col, 8) == "BETA.TXT") beta_row = row;
  ASSERT_GE(beta_row, 0) << machine.screen_dump();
  browser::select_slot(p, {static_cast<std::uint8_t>(beta_row), browser::first_slot_col});
  browser::draw_cursor_bar(p, p.settings.attr_cursor);
  const platform::Video list = machine.video();

  // view_file with no name views the entry under the list cursor, as the BETA.TXT checks on row 0
  // and on the key bar show.
  machine.start([this] { view_file(p); });
  EXPECT_EQ(row_text(0), "beta");
  EXPECT_EQ(machine.text(24, 1, 9), "BETA.TXT ");
  leave();
  // After leaving, the list's current entry, its drawn screen with the cursor bar, and the cursor
  // row must all be unchanged.
  EXPECT_EQ(p.file_list.current_name(), "BETA.TXT");
  EXPECT_EQ(machine.video().cells(), list.cells());
  EXPECT_EQ(p.kit.screen.cursor_row, beta_row);
}

TEST_F(ViewerTest, KeyBarShowsTheLabelsAndTheName) {
  view("x", "README.TXT");
  EXPECT_EQ(machine.text(24, 1, 10), "README.TXT");
  EXPECT_EQ(machine.attr(24, 1), p.settings.attr_mark);
  // The labels run from column 19 to the end of the row. Column 27 is a gap between labels and
  // column 0 lies before the name; both keep the bar's menu_attr, while the name at column 1 gets
  // attr_mark.
  EXPECT_EQ(machine.text(24, 19, 61),
            "[~Esc~~]  [~Page\xF9Up~] [\x18] [\x19] [~Page\xF9"
            "Dn~]    [~Home~] [~End~]");
  EXPECT_EQ(machine.attr(24, 19), p.settings.attr_highlight);
  EXPECT_EQ(machine.attr(24, 27), p.run.menu_attr) << "the gaps keep the bar's colour";
  EXPECT_EQ(machine.attr(24, 0), p.run.menu_attr);
  leave();
}

TEST_F(ViewerTest, OneByteFileFitsOneScreen) {
  view("X");
  // One byte with no line end is still shown on row 0. Being shorter than the 24-row text area, it
  // sets fits_one_screen.
  EXPECT_EQ(row_text(0), "X");
  EXPECT_EQ(machine.attr(0, 0), p.settings.attr_normal);
  EXPECT_TRUE(p.viewer.fits_one_screen);
  leave();
}

TEST_F(ViewerTest, FileOfTwentyThreeLinesIgnoresMovesButNotSwitches) {
  // With all 23 lines fitting, movement keys and clicks on the movement labels (columns 30 to 74)
  // change no cell. v and Alt-V still toggle the 0x11 mark at column 7, just after each
  // 7-character line label.
  view(numbered_lines(23));
  EXPECT_EQ(page(), page_of(1, 23));
  ASSERT_TRUE(p.viewer.fits_one_screen);
  const platform::Video shown = machine.video();
  for (const char* key : {"PgDn", "PgUp", "Home", "End", "Down", "Up", "x"}) machine.press(key);
  for (const int col : {30, 42, 46, 50, 65, 74}) machine.click(24, col);
  machine.settle();
  EXPECT_EQ(machine.video().cells(), shown.cells());

  press("v");
  EXPECT_EQ(machine.ch(0, 7), 0x11);
  EXPECT_EQ(machine.ch(22, 7), 0x11);
  press("F2");
  EXPECT_EQ(machine.ch(0, 7), 0x11) << "F1 and F2 keep the line-end marks as they were";
  press("Alt-V");
  EXPECT_EQ(machine.ch(0, 7), ' ');
  EXPECT_EQ(page(), page_of(1, 23));
  leave();
}

TEST_F(ViewerTest, ExactlyTwentyFourLinesFillTheAreaAndDoNotFit) {
  view(numbered_lines(24));
  EXPECT_EQ(page(), page_of(1, 24));
  EXPECT_FALSE(p.viewer.fits_one_screen);
  press("Down");
  EXPECT_EQ(page(), page_of(2, 24));
  EXPECT_EQ(row_text(23), "");
  press("Down");
  EXPECT_EQ(page(), page_of(2, 24)) << "the end is on screen";
  press("Up");
  EXPECT_EQ(page(), page_of(1, 24));
  leave();
}

TEST_F(ViewerTest, PagingAndJumps) {
  view(numbered_lines(30));
  press("PgDn");
  EXPECT_EQ(page(), page_of(8, 30)) << "a short last page is made a full one";
  EXPECT_EQ(row_text(23), "");
  press("PgUp");
  EXPECT_EQ(page(), page_of(1, 24));
  press("End");
  EXPECT_EQ(page(), page_of(8, 30));
  press("Home");
  EXPECT_EQ(page(), page_of(1, 24));
  press("Up");
  EXPECT_EQ(page(), page_of(1, 24));
  press("Down");
  press("Down");
  EXPECT_EQ(page(), page_of(3, 26));
  press("Up");
  EXPECT_EQ(page(), page_of(2, 25));
  // V toggles the marks on every row from 0 to 23 without moving the page, and a second V clears
  // them.
  press("V");
  EXPECT_EQ(page(), page_of(2, 25));
  EXPECT_EQ(machine.ch(0, 7), 0x11);
  EXPECT_EQ(machine.ch(23, 7), 0x11);
  press("V");
  EXPECT_EQ(machine.ch(0, 7), ' ');
  EXPECT_EQ(page(), page_of(2, 25));
  leave();
}

TEST_F(ViewerTest, LastLineWithoutLineEndIsTheLastRow) {
  std::string text = numbered_lines(40, "\n");
  text.pop_back();
  view(text);
  press("End");
  EXPECT_EQ(page(), page_of(17, 40));
  press("PgDn");
  EXPECT_EQ(page(), page_of(17, 40));
  leave();
}

// One drawing case: line is viewed with CR LF appended, filter sets filter_on, and shown is what
// row 0 must hold.
struct DrawCase {
  const char* what;
  std::string line;
  bool filter;
  std::string shown;
};

TEST(ViewerDrawing, ControlBytesTabsAndBackspaces) {
  // Tabs advance to the next multiple of 8: from column 1 to 8, and from column 8 to 16. Backspace
  // steps back one column but never below 0. CR and 0x1A are dropped. A form feed is dropped only
  // with the filter on, and other control bytes are drawn as they are.
  const DrawCase cases[] = {
      {"tab from column 1", "A\tB", false, "A       B"},
      {"tab at column 8", "12345678\tX", false, "12345678        X"},
      {"backspace", "AB\bC", false, "AC"},
      {"backspace at column 0 stays there", "\bX", false, "X"},
      {"carriage return and end-of-file byte",
       "A\r\x1A"
       "B",
       false, "AB"},
      {"form feed filtered",
       "A\x0C"
       "B",
       true, "AB"},
      {"form feed shown",
       "A\x0C"
       "B",
       false,
       "A\x0C"
       "B"},
      {"a control byte shown", std::string("A\0B", 3), false, std::string("A\0B", 3)},
  };
  for (const DrawCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewerRig rig;
    rig.p.settings.filter_on = c.filter ? 1 : 0;
    rig.view(c.line + "\r\n");
    // One cell past the expected text is read as a space, which shows that nothing more was drawn
    // on the row.
    EXPECT_EQ(rig.machine.text(0, 0, static_cast<int>(c.shown.size()) + 1), c.shown + " ");
    rig.leave();
  }
}

TEST_F(ViewerTest, PrintTranslationShowsTheUserBoxCharacters) {
  // Ten 0xC4 bytes, one 0x82 and an A. F2 shows them through the settings' user box characters,
  // and F1 shows the file's bytes again.
  view(std::string(10, '\xC4') +
       "\x82"
       "A\n");
  EXPECT_EQ(machine.text(0, 0, 12), std::string(10, '\xC4') +
                                        "\x82"
                                        "A");
  press("F2");
  EXPECT_EQ(machine.text(0, 0, 12), "----------#A");
  press("F1");
  EXPECT_EQ(machine.text(0, 0, 12), std::string(10, '\xC4') +
                                        "\x82"
                                        "A");
  leave();
}

TEST_F(ViewerTest, LineEndMarksOnEveryLineAndKeptForTheNextViewing) {
  // v is queued ahead of a first viewing of LONG.TXT and Esc ends it. The marks it turns on stay
  // set for the next viewing.
  machine.write_file('C', "LONG.TXT", numbered_lines(40));
  machine.press("v");
  machine.press("Esc");
  view_file(p, "LONG.TXT");

  view("ab\ncd\n");
  EXPECT_EQ(machine.ch(0, 2), 0x11) << "kept from the last viewing";
  EXPECT_EQ(machine.ch(1, 2), 0x11) << "the last line has its mark too";
  // The empty line after the final line end gets no mark.
  EXPECT_EQ(row_text(2), "");
  press("V");
  EXPECT_EQ(machine.ch(0, 2), ' ');
  EXPECT_EQ(machine.ch(1, 2), ' ');
  leave();
}

TEST_F(ViewerTest, LongLineRunsOnIntoTheNextRow) {
  const std::string long_line = [] {
    std::string text;
    for (int i = 0; i < 100; ++i) text += static_cast<char>('a' + i % 26);
    return text;
  }();
  // The 100-byte line fills all 80 columns of row 5 and spills its last 20 bytes onto row 6. The
  // next line, 12345678, is then drawn over the first 8 of them, so row 6 reads 12345678 followed
  // by bytes 88 to 99.
  view(numbered_lines(5) + long_line + "\r\n12345678\r\n" + numbered_lines(3));
  EXPECT_EQ(row_text(5), long_line.substr(0, 80));
  EXPECT_EQ(row_text(6), "12345678" + long_line.substr(88));
  EXPECT_EQ(machine.text(7, 0, 7), line_label(1));
  leave();
}

TEST_F(ViewerTest, ScrollingPastALongTopLineLeavesNothingOfIt) {
  view(std::string(100, 'x') + "\nab\n" + numbered_lines(30, "\n"));
  // Row 1 shows ab drawn over the 20 bytes spilled from the 100-byte line above it, leaving 18 x
  // after it.
  EXPECT_EQ(row_text(1), "ab" + std::string(18, 'x'));
  press("Down");
  // Once the long line has scrolled off, its spill is not redrawn under ab. Scrolling back up
  // brings both back.
  EXPECT_EQ(row_text(0), "ab");
  EXPECT_EQ(machine.text(1, 0, 7), line_label(1));
  press("Up");
  EXPECT_EQ(row_text(0), std::string(80, 'x'));
  EXPECT_EQ(row_text(1), "ab" + std::string(18, 'x'));
  leave();
}

TEST_F(ViewerTest, WindowSlidesByHalvesWithoutReadingAnythingTwice) {
  std::string text;
  // Each line is 3 digits, a space, 45 digits and a newline, 50 bytes in all, so 400 lines make
  // 20000 bytes.
  for (int i = 1; i <= 400; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, "%03d %045d\n", i, i);
    text += line;
  }
  ASSERT_EQ(text.size(), 20000u);
  view(text);
  // Opening reads only 10240 bytes; the rest is read when scrolling needs it.
  EXPECT_EQ(p.viewer.bytes_read, 10240u);
  for (int i = 0; i < 400; ++i) machine.press("Down");
  machine.settle();
  EXPECT_EQ(machine.text(0, 0, 3), "378");
  EXPECT_EQ(machine.text(22, 0, 3), "400");
  EXPECT_EQ(p.viewer.window_offset, 10240u) << "slid twice";
  EXPECT_EQ(p.viewer.bytes_read, 20000u) << "each byte read once";

  for (int i = 0; i < 400; ++i) machine.press("Up");
  machine.settle();
  EXPECT_EQ(machine.text(0, 0, 3), "001");
  EXPECT_EQ(machine.text(23, 0, 3), "024");
  EXPECT_EQ(p.viewer.window_offset, 0u) << "slid back";
  // Going back to the top slides back twice, and each slide rereads the 5120 bytes the window
  // gains at its front: 20000 + 2 * 5120.
  EXPECT_EQ(p.viewer.bytes_read, 20000u + 2 * 5120u);
  leave();
}

// One held-button case: from first_key's page, button 0 is held on the key bar's label at col for
// the given number of hundredths, and page is where the view must end.
struct HoldCase {
  const char* what;
  std::uint8_t mouse_speed;
  const char* first_key;  // where the page starts
  int col;                // the label held
  int hundredths;
  std::string page;
};

TEST(ViewerMouse, HeldPressesRepeatAtTheMouseSpeed) {
  const HoldCase cases[] = {
      {"down arrow, a step every 4 hundredths", 80, "Home", 46, 20, page_of(6, 29)},
      {"down arrow, no pause at full speed", 100, "Home", 46, 1, page_of(78, 100)},
      {"up arrow", 80, "End", 42, 20, page_of(73, 96)},
      {"page down label, two pauses a step", 80, "Home", 50, 16, page_of(49, 72)},
      {"page up label", 80, "End", 30, 8, page_of(54, 77)},
      {"home label", 80, "End", 65, 30, page_of(1, 24)},
      {"end label", 80, "Home", 74, 30, page_of(78, 100)},
  };
  for (const HoldCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewerRig rig;
    rig.p.settings.mouse_speed = c.mouse_speed;
    rig.view(numbered_lines(100));
    rig.press(c.first_key);
    rig.machine.hold(24, c.col, 0, c.hundredths);
    rig.machine.settle();
    EXPECT_EQ(rig.page(), c.page);
    rig.leave();
  }
}

TEST_F(ViewerTest, WheelScrollsThreeLinesANotchAndTheMiddleButtonDoesNothing) {
  view(numbered_lines(40));
  machine.wheel(2);
  machine.settle();
  EXPECT_EQ(page(), page_of(7, 30));
  machine.wheel(-1);
  machine.settle();
  EXPECT_EQ(page(), page_of(4, 27));
  machine.wheel(-5);
  machine.settle();
  EXPECT_EQ(page(), page_of(1, 24)) << "the top stops it";
  machine.wheel(9);
  machine.settle();
  EXPECT_EQ(page(), page_of(18, 40)) << "and so does the end, as for End";
  // Button index 2, on the text or on the PgDn label, does not end the viewer.
  click(12, 40, 2);
  click(24, 50, 2);
  EXPECT_FALSE(machine.program_finished()) << "the middle button leaves nothing";
  leave();
}

TEST_F(ViewerTest, DownLabelIsIgnoredOnceTheEndIsMet) {
  view(numbered_lines(30));
  press("End");
  const platform::Video shown = machine.video();
  // On the End page, clicks on the Down (46) and PgDn (50) labels change nothing. A brief hold on
  // the Up label (42) still moves one line, from 8 to 7.
  click(24, 46);
  click(24, 50);
  EXPECT_EQ(machine.video().cells(), shown.cells());
  machine.hold(24, 42, 0, 1);
  machine.settle();
  EXPECT_EQ(page(), page_of(7, 30)) << "one step for a short press";
  leave();
}

TEST_F(ViewerTest, FileWithoutLineEndsShowsWhatFitsAndNothingBeyond) {
  std::string text;
  // 30000 bytes with no line end: rows 0 to 23 each show the next 80 bytes, 1920 in all. The file
  // counts as fitting, so End and Down leave row 0 as it is.
  for (int i = 0; i < 30000; ++i) text += static_cast<char>('a' + i % 26);
  view(text);
  for (int row = 0; row < 24; ++row) {
    EXPECT_EQ(machine.text(row, 0, 80), text.substr(static_cast<std::size_t>(row) * 80, 80));
  }
  EXPECT_EQ(machine.text(24, 19, 8), "[~Esc~~]") << "the key bar is never written over";
  EXPECT_TRUE(p.viewer.fits_one_screen);
  press("End");
  press("Down");
  EXPECT_EQ(machine.text(0, 0, 80), text.substr(0, 80));
  leave();
}

TEST_F(ViewerTest, LongLineOnTheLastRowStopsAtTheKeyBar) {
  view(numbered_lines(23) + std::string(300, 'z') + "\r\n" + numbered_lines(10));
  EXPECT_EQ(row_text(23), std::string(80, 'z'));
  EXPECT_EQ(machine.text(24, 0, 1), " ");
  EXPECT_EQ(machine.text(24, 19, 8), "[~Esc~~]");
  press("Down");
  EXPECT_EQ(row_text(22), std::string(80, 'z'));
  EXPECT_EQ(row_text(23), line_label(1) + std::string(73, 'z')) << "the next line writes over it";
  EXPECT_EQ(machine.text(24, 19, 8), "[~Esc~~]");
  leave();
}

// Lines of 10,000 bytes: every row shows the first 80 bytes of its own line, which tells them
// apart.
std::string long_line_row(int number) {
  // "L", two digits and a colon make 4 characters, and 76 fill letters bring the row to exactly 80
  // columns.
  char head[8];
  std::snprintf(head, sizeof head, "L%02d:", number);
  return head + std::string(76, static_cast<char>('a' + number % 26));
}

TEST_F(ViewerTest, LinesLongerThanTheWindowPageAndScrollCorrectly) {
  constexpr int count = 40;
  std::string text;
  for (int i = 1; i <= count; ++i) {
    std::string line = long_line_row(i);
    // Padded to 9999 bytes, plus the newline, each line is 10000 bytes long.
    line.resize(9999, static_cast<char>('a' + i % 26));
    text += line + "\n";
  }
  view(text);
  const auto expect_top = [&](int top, const char* after) {
    SCOPED_TRACE(after);
    // Each long line's spill is fully covered by the next line's own 80 bytes, so row r must show
    // line top + r.
    for (int row = 0; row < 24 && top + row <= count; ++row) {
      EXPECT_EQ(machine.text(row, 0, 80), long_line_row(top + row)) << "row " << row;
    }
  };
  expect_top(1, "start");
  press("Down");
  expect_top(2, "Down");
  press("PgDn");
  expect_top(26, "PgDn");
  press("Up");
  expect_top(25, "Up");
  press("PgUp");
  expect_top(1, "PgUp");
  press("End");
  expect_top(count - 22, "End");
  press("Up");
  expect_top(count - 23, "Up after End");
  press("Home");
  expect_top(1, "Home");
  EXPECT_EQ(machine.text(24, 19, 8), "[~Esc~~]");
  leave();
}

TEST_F(ViewerTest, FileLargerThanFourGigabytesEndsAndComesHome) {
  // 5 GiB cannot be counted in 32 bits, so End must leave window_offset above 0xFFFFFFFF.
  constexpr std::uint64_t size = 5ull << 30;
  std::string tail;
  for (int i = 70; i <= 99; ++i) tail += line_label(i) + "\n";
  machine.write_file('C', "HUGE.TXT", numbered_lines(30, "\n"));
  const std::filesystem::path path = machine.drive_root('C') + "/HUGE.TXT";
  std::filesystem::resize_file(path, size);
  {
    std::fstream out(path, std::ios::in | std::ios::out | std::ios::binary);
    out.seekp(static_cast<std::streamoff>(size - tail.size()));
    out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  }
  start("HUGE.TXT");
  EXPECT_EQ(page(), page_of(1, 24));
  press("End");
  EXPECT_EQ(page(), page_of(77, 99));
  EXPECT_GT(p.viewer.window_offset, 0xFFFFFFFFu);
  press("Up");
  EXPECT_EQ(page(), page_of(76, 99));
  press("Home");
  EXPECT_EQ(page(), page_of(1, 24));
  // Under 100000 bytes read from a 5 GiB file shows that End and Home reach their pages without
  // scanning the zeros.
  EXPECT_LT(p.viewer.bytes_read, 100'000u) << "neither End nor Home reads the file through";
  leave();
}

// A terabyte of zero bytes after `head`, made sparse, so that no scan over it can finish.
void make_huge_file(platform::TestMachine& machine, const std::string& head) {
  machine.write_file('C', "HUGE.TXT", head);
  std::filesystem::resize_file(machine.drive_root('C') + "/HUGE.TXT", 1ull << 40);
}

struct StopCase {
  const char* what;
  std::string head;
  std::uint8_t filter_on;
  std::vector<const char*> keys;  // typed while the viewer is busy; Esc last
};

TEST(ViewerLongScan, EscStopsAScanOfAHugeFileAndLeaves) {
  // Cases: "start" followed by zeros that form one long line, zero bytes only with the filter
  // hiding all of them, and movement keys queued before Esc that must be dropped.
  const StopCase cases[] = {
      {"opening a one-line terabyte", "start", 0, {"Esc"}},
      {"zero bytes all filtered out", "", 1, {"Esc"}},
      {"keys before the Esc are dropped", "start", 0, {"PgDn", "Down", "Esc"}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewerRig rig;
    rig.p.settings.filter_on = c.filter_on;
    paint_pattern(rig.machine.video());
    const platform::Video before = rig.machine.video();
    make_huge_file(rig.machine, c.head);
    // Keys are queued before start, so the viewer meets them while it scans.
    for (const char* key : c.keys) rig.machine.type_ahead(*platform::key_from_name(key));
    rig.start("HUGE.TXT");
    ASSERT_TRUE(rig.machine.program_finished()) << rig.machine.screen_dump();
    EXPECT_TRUE(rig.p.viewer.stopped);
    // stopped records that Esc ended the scan. Fewer than 1 MiB read shows the key was seen early.
    EXPECT_LT(rig.p.viewer.bytes_read, 1u << 20) << "Esc is seen early in the scan";
    EXPECT_EQ(rig.machine.video().cells(), before.cells());
    EXPECT_EQ(rig.machine.dos().open_handle_count(), 0u);
  }
}

TEST_F(ViewerTest, EscStopsEndOnAHugeLastLine) {
  make_huge_file(machine, numbered_lines(30, "\n"));
  start("HUGE.TXT");
  EXPECT_EQ(page(), page_of(1, 24)) << "the first page needs no long scan";
  EXPECT_FALSE(p.viewer.stopped);
  // End and the Esc after it are both typed before the viewer looks again.
  machine.type_ahead(platform::key::end);
  machine.type_ahead(platform::key::escape);
  machine.mouse_move(24, 0);
  machine.settle();
  ASSERT_TRUE(machine.program_finished()) << machine.screen_dump();
  EXPECT_TRUE(p.viewer.stopped);
  EXPECT_LT(p.viewer.bytes_read, 1u << 20);
}

TEST_F(ViewerTest, KeysTypedAheadOfShortMovesAreAllKept) {
  view(numbered_lines(200));
  machine.type_ahead(platform::key::page_down);
  machine.type_ahead(platform::key::page_down);
  machine.type_ahead(platform::key::down);
  machine.mouse_move(24, 0);
  machine.settle();
  EXPECT_EQ(page(), page_of(50, 73));
  leave();
}

}  // namespace
}  // namespace lorvane::viewer
