/*
 * Tests the file list in two ways: the key rules of model::sort_entries through a helper, and, on
 * the test machine, the directory scan and its recovery from gone directories and unusable masks,
 * the slot grid with its cursor moves and paging, tag markers and colours, the walk over tagged
 * entries, and the paths of directory entries. Slots are read back by screen position. Entries
 * fill columns of 19 rows, from row 5 to row 23. Columns start at 1, 14, 27, 40, 53 and 66, so a
 * page holds 114 entries. Most tests write files, call rebuild, and then call the list functions
 * directly.
 */
#include "browser/file_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "browser_fixture.h"
#include "ui/keyboard.h"

namespace lorvane::browser {
namespace {

using model::SortKey;

// Builds entries that hold only a short name, sorts them, and returns the names in their new
// order, so each case reads as plain strings.
std::vector<std::string> sorted(std::vector<std::string> names, SortKey key, bool extension) {
  std::vector<model::FileEntry> entries;
  for (const auto& name : names) entries.emplace_back().short_name = name;
  model::sort_entries(entries.begin(), entries.end(), key, extension);
  std::vector<std::string> result;
  for (const auto& entry : entries) result.push_back(entry.short_name);
  return result;
}

TEST(FileListSort, KeyRules) {
  using V = std::vector<std::string>;
  struct Case {
    V input;
    SortKey key;
    bool extension;
    V expected;
  };
  // A key is written {offset, length}: {0, 12} covers the whole name, {0, 8} its first eight
  // bytes, and {10, 3} three bytes from offset 10, the extension.
  const Case cases[] = {
      {{"C.DOC", "B", "A.TXT"}, {0, 12}, false, {"A.TXT", "B", "C.DOC"}},
      // 0x00 sorts below the dot, the dot below the digits.
      {{"AB.C", "AB"}, {0, 12}, false, {"AB", "AB.C"}},
      {{"A1", "A.B"}, {0, 12}, false, {"A.B", "A1"}},
      // Eight bytes: names equal in them keep their scan order.
      {{"ABCDEFGH.TXT", "ABCDEFGH.ASC"}, {0, 8}, false, {"ABCDEFGH.TXT", "ABCDEFGH.ASC"}},
      // Extension keys: no extension is three blanks; equal extensions keep their order.
      {{"C.DOC", "B", "A.DOC"}, {10, 3}, true, {"B", "C.DOC", "A.DOC"}},
      {{"Z.TXT", "Y.ASC", "ABCDEFGH.BAT"}, {10, 3}, true, {"Y.ASC", "ABCDEFGH.BAT", "Z.TXT"}},
      // A key reaching past the entry is cut at its end.
      {{"B.X", "A.Y"}, {10, 30}, false, {"B.X", "A.Y"}},
      {{"B", "A"}, {500, 3}, false, {"B", "A"}},
  };
  // The first input name identifies the case in the failure text.
  for (const Case& c : cases) {
    EXPECT_EQ(sorted(c.input, c.key, c.extension), c.expected) << c.input.front();
  }
}

class FileListTest : public BrowserTest {};

TEST_F(FileListTest, ScanListsPlainDirectoriesFirstThenFiles) {
  // .hidden and .dotfile are not listed. At the root there are no "." or ".." rows, so ADIR opens
  // the list at row 5.
  make_dir('C', "ZDIR");
  make_dir('C', "ADIR");
  make_dir('C', ".hidden");
  machine.write_file('C', "C.DOC", "c");
  machine.write_file('C', "A.TXT", "a");
  machine.write_file('C', "B", "b");
  machine.write_file('C', ".dotfile", "d");
  // Sorting on all twelve name bytes orders the files by their whole names.
  p.settings.sort_key_length = 12;
  rebuild();
  EXPECT_EQ(name_at(5, 1), "ADIR");
  EXPECT_EQ(name_at(6, 1), "ZDIR");
  EXPECT_EQ(name_at(7, 1), "A.TXT");
  EXPECT_EQ(name_at(8, 1), "B");
  EXPECT_EQ(name_at(9, 1), "C.DOC");
  EXPECT_EQ(name_at(10, 1), "");
  EXPECT_EQ(marker_at(6, 1), marker::directory);
  EXPECT_EQ(machine.attr(6, 1), p.settings.attr_highlight);
  EXPECT_EQ(marker_at(9, 1), marker::plain);
  EXPECT_EQ(machine.attr(9, 1), p.settings.attr_normal);
  EXPECT_EQ(slot_position(p.file_list.last_slot()), (SlotPosition{9, 1}));
}

TEST_F(FileListTest, SortingOffKeepsSearchOrder) {
  machine.write_file('C', "B.TXT", "");
  machine.write_file('C', "A.TXT", "");
  make_dir('C', "SUB");
  machine.write_file('C', "SUB/Z", "");
  machine.write_file('C', "SUB/Y", "");
  platform::FindData found;
  std::vector<std::string> search_order;
  ASSERT_EQ(p.machine.dos().change_directory("\\SUB"), 0);
  // 0x10 includes directories in the search, so the expected order holds every name the scan would
  // meet in \SUB.
  for (auto e = p.machine.dos().find_first("*.*", 0x10, found); e == 0;
       e = p.machine.dos().find_next(found)) {
    search_order.push_back(found.name);
  }
  // Mode 2 is sorting off, as the step list of the next test shows.
  p.settings.sort_mode = 2;
  rebuild();
  std::vector<std::string> shown;
  for (int row = 5; row < 5 + static_cast<int>(search_order.size()); ++row) {
    shown.push_back(name_at(row, 1));
  }
  EXPECT_EQ(shown, search_order);
}

TEST_F(FileListTest, NextSortModeCyclesAndSetsTheKey) {
  struct Step {
    std::uint8_t mode;
    std::uint16_t length;
    std::uint16_t offset;
    const char* message;
  };
  // The mode starts at 0: each call moves to the next mode and sets the key, 2 wraps back to 0,
  // and the mode's message appears on row 2 from column 31 without a rebuild.
  const Step steps[] = {
      {1, 3, 10, "Extension sort on"}, {2, 3, 10, "Sorting off "}, {0, 12, 0, "Alpha sort on"}};
  for (const Step& step : steps) {
    next_sort_mode(p);
    EXPECT_EQ(p.settings.sort_mode, step.mode);
    EXPECT_EQ(p.settings.sort_key_length, step.length);
    EXPECT_EQ(p.settings.sort_key_offset, step.offset);
    EXPECT_EQ(machine.text(2, 31, static_cast<int>(std::string(step.message).size())),
              step.message);
  }
}

TEST_F(FileListTest, FailedScanGoesBackToTheStartDriveAndAsksAgain) {
  make_dir('D', "GONE");
  ASSERT_EQ(p.machine.dos().change_directory("D:\\GONE"), 0);
  select_drive(p, 3);
  // The directory is removed while it is still current on D:, so the next scan cannot list it.
  std::filesystem::remove(machine.drive_root('D') + "/GONE");
  EXPECT_FALSE(scan_directory(p));
  ASSERT_FALSE(machine.beeps().empty());
  EXPECT_EQ(machine.beeps().front(), platform::BeepKind::warning);
  // The failed scan beeps a warning, asks for a rescan, and goes back to the start drive, C:
  // (drive 2), where the next scan succeeds.
  EXPECT_TRUE(p.run.rescan_request);
  EXPECT_EQ(p.machine.dos().current_drive(), 2);
  EXPECT_TRUE(scan_directory(p));

  // When even the start drive's directory has gone, the next scan still succeeds.
  make_dir('C', "OLD");
  ASSERT_EQ(p.machine.dos().change_directory("\\OLD"), 0);
  // The start drive's own current directory is gone too, and the second scan still succeeds.
  std::filesystem::remove(machine.drive_root('C') + "/OLD");
  EXPECT_FALSE(scan_directory(p));
  EXPECT_TRUE(scan_directory(p));
}

// A mask that cannot be searched once made the scan fail, beep and start over for ever.
TEST_F(FileListTest, UnusableMaskFallsBackToEverythingInTheStartDirectory) {
  struct Case {
    std::string mask;
    bool kept;  // the mask still serves the scans afterwards
  };
  const Case cases[] = {
      {"\\NOPE\\*.*", false},    // a directory that is not there
      {"Q:*.*", false},          // a drive that is not there
      {"NOPE\\*.TXT", false},    // relative, and no NOPE in the start directory
      {"\xFF\xFF/\xFF", false},  // bytes no name holds
      {"*.TXT", true},           // fine: only the directory it ran in had gone
  };
  make_dir('C', "START/SUB");
  machine.write_file('C', "START/NOTE.DOC", "x");
  machine.write_file('C', "START/A.TXT", "x");
  const auto listed = [&](const std::string& name) {
    const auto& entries = p.file_list.entries;
    return std::find_if(entries.begin(), entries.end(), [&](const model::FileEntry& entry) {
             return entry.short_name == name;
           }) != entries.end();
  };
  ASSERT_EQ(p.machine.dos().change_directory("\\START"), 0);
  p.run.start_directory = get_current_dir(p);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    p.file_screen_state.mask_unusable = false;
    // Zero fill leaves the mask's bytes followed by NULs.
    p.settings.file_mask.fill(0);
    std::copy(c.mask.begin(), c.mask.end(), p.settings.file_mask.begin());
    const auto mask_before = p.settings.file_mask;
    // Each case makes GONE again and removes it while current, since the case before removed it.
    make_dir('C', "START/SUB/GONE");
    ASSERT_EQ(p.machine.dos().change_directory("\\START\\SUB\\GONE"), 0);
    std::filesystem::remove(machine.drive_root('C') + "/START/SUB/GONE");
    const std::size_t beeps = machine.beeps().size();

    EXPECT_FALSE(scan_directory(p));
    EXPECT_EQ(machine.beeps().size(), beeps + 1);
    EXPECT_EQ(get_current_dir(p), "START");
    ASSERT_TRUE(scan_directory(p));
    // After the fall back to START, only "*.TXT" is kept. The other masks set mask_unusable, and
    // NOTE.DOC shows that everything is listed.
    EXPECT_EQ(p.file_screen_state.mask_unusable, !c.kept);
    // In the start directory: everything, or what the mask lets through.
    EXPECT_TRUE(listed("A.TXT"));
    EXPECT_EQ(listed("NOTE.DOC"), !c.kept);
    // Later scans elsewhere go on without a beep.
    ASSERT_EQ(p.machine.dos().change_directory("\\START\\SUB"), 0);
    EXPECT_TRUE(scan_directory(p));
    // The count is still one above the start: moving to SUB and scanning adds no beep.
    EXPECT_EQ(machine.beeps().size(), beeps + 1);
    EXPECT_EQ(p.settings.file_mask, mask_before) << "the record keeps its mask";
  }
}

// When nothing at all can be listed the scan gives an empty list rather than going round.
TEST_F(FileListTest, SecondFailureInARowGivesAnEmptyList) {
  p.settings.file_mask.fill(0);
  const std::string mask = "\\NOPE\\*.*";
  std::copy(mask.begin(), mask.end(), p.settings.file_mask.begin());
  p.file_screen_state.mask_unusable = false;
  // With the scan before marked as failed, the unsearchable mask gives an empty list and a success
  // instead of another round, and clears the flag.
  p.file_screen_state.last_scan_failed = true;  // the scan before failed already
  EXPECT_TRUE(scan_directory(p));
  EXPECT_EQ(p.file_list.size(), 0u);
  EXPECT_FALSE(p.file_screen_state.last_scan_failed);
}

TEST_F(FileListTest, TwentyEntriesWrapIntoTheSecondColumn) {
  make_files(20);
  rebuild();
  // Column 1 holds F001 to F019, so the twentieth entry opens column 2 at row 5.
  EXPECT_EQ(name_at(23, 1), "F019.TXT");
  EXPECT_EQ(name_at(5, 14), "F020.TXT");
  put_cursor(23, 1);
  // Down from the bottom of a column goes to the top of the next. The old slot goes back to the
  // normal colour and the new slot takes the cursor colour.
  move_down(p);
  EXPECT_EQ(cursor(), std::make_pair(5, 14));
  EXPECT_EQ(machine.attr(5, 14), p.settings.attr_cursor);
  EXPECT_EQ(machine.attr(23, 1), p.settings.attr_normal);
  move_up(p);
  EXPECT_EQ(cursor(), std::make_pair(23, 1));
}

TEST_F(FileListTest, NineteenEntriesDownFromTheLastGoesToTheSecondRow) {
  make_files(19);
  rebuild();
  put_cursor(23, 1);
  move_down(p);
  // Nineteen entries fill column 1 exactly. Down from the last entry lands on row 6, not on the
  // top row.
  EXPECT_EQ(cursor(), std::make_pair(6, 1));
}

TEST_F(FileListTest, MovementsAtColumnAndPageEnds) {
  // 19 + 19 + 2: column 27 holds F039 at row 5 and F040 at row 6.
  make_files(40);  // columns 1 and 14 full, two entries in column 27
  rebuild();
  using Move = void (*)(Context&);
  struct Case {
    int row, col;
    Move move;
    int to_row, to_col;
  };
  const Case cases[] = {
      {5, 1, move_left, 5, 1},     // nothing before the first slot
      {5, 1, move_up, 5, 1},       //
      {6, 1, move_left, 5, 27},    // row above, skipping the empty slots on the right
      {5, 27, move_right, 6, 1},   // empty to the right: first column, one down
      {7, 14, move_right, 8, 1},   //
      {6, 27, move_down, 6, 27},   // the last entry stays
      {23, 14, move_down, 5, 27},  // bottom of a column: top of the next
      {5, 14, move_up, 23, 1},     // top of a column: bottom of the one before
      {6, 14, move_left, 6, 1},    //
      {9, 1, move_end, 6, 27},     //
      {9, 14, move_home, 5, 1},    //
  };
  for (const Case& c : cases) {
    put_cursor(c.row, c.col);
    c.move(p);
    EXPECT_EQ(cursor(), std::make_pair(c.to_row, c.to_col)) << c.row << "," << c.col;
  }
}

TEST_F(FileListTest, FullPageAndPageDown) {
  make_files(115);
  rebuild();
  // 115 entries overflow one 114-slot page, which shows the Page Dn label on row 4.
  EXPECT_TRUE(p.file_list.page_full());
  EXPECT_EQ(name_at(23, 66), "F114.TXT");
  EXPECT_EQ(machine.text(4, 1, 11), "[~Page Dn~]");
  put_cursor(23, 66);
  // On the last slot of a full page, Down and Right both stay put.
  move_down(p);
  EXPECT_EQ(cursor(), std::make_pair(23, 66));  // last column: stays on the last row
  move_right(p);
  EXPECT_EQ(cursor(), std::make_pair(23, 66));

  // The second page holds only F115. Page Down from there returns to the first page.
  show_next_page(p);
  EXPECT_EQ(name_at(5, 1), "F115.TXT");
  EXPECT_EQ(name_at(6, 1), "");
  EXPECT_FALSE(p.file_screen_state.first_page);
  show_next_page(p);
  EXPECT_EQ(name_at(5, 1), "F001.TXT");
  EXPECT_TRUE(p.file_screen_state.first_page);
}

TEST_F(FileListTest, ExactlyOnePageStartsOverOnPageDown) {
  make_files(114);
  rebuild();
  EXPECT_TRUE(p.file_list.page_full());
  // 114 entries fit exactly, so Page Down redraws the same first page.
  show_next_page(p);
  EXPECT_EQ(name_at(5, 1), "F001.TXT");
  EXPECT_EQ(name_at(23, 66), "F114.TXT");
  EXPECT_TRUE(p.file_screen_state.first_page);
}

TEST_F(FileListTest, ShortListIgnoresPageDown) {
  make_files(3);
  rebuild();
  // The tag on the first slot survives Page Down because a short list is not redrawn.
  toggle_tag(p);
  show_next_page(p);
  EXPECT_EQ(marker_at(5, 1), marker::tagged);  // nothing redrawn
}

TEST_F(FileListTest, EveryEntryOfAHugeDirectoryIsReachable) {
  make_files(900);
  rebuild();
  EXPECT_EQ(p.file_list.size(), 900u);
  // Seven Page Downs show page 8, starting at entry 7 × 114 + 1 = 799. Its 102 entries fill five
  // columns of 19 and seven rows of column 66, ending at row 11.
  for (int page = 1; page < 8; ++page) show_next_page(p);
  EXPECT_EQ(name_at(5, 1), "F799.TXT");
  EXPECT_EQ(name_at(11, 66), "F900.TXT");
}

TEST_F(FileListTest, TagMarkersAndTheirColours) {
  make_dir('C', "DIR");
  machine.write_file('C', "NEW.TXT", "");
  machine.write_file('C', "OLD.TXT", "");
  // NEW.TXT carries the machine's date and gets the today marker; OLD.TXT is a day older and stays
  // plain.
  machine.set_file_stamp('C', "NEW.TXT", test_today, {9, 0, 0, 0});
  machine.set_file_stamp('C', "OLD.TXT", {1999, 3, 14, 0}, {9, 0, 0, 0});
  rebuild();
  ASSERT_EQ(name_at(6, 1), "NEW.TXT");
  EXPECT_EQ(marker_at(6, 1), marker::today);
  EXPECT_EQ(marker_at(7, 1), marker::plain);

  struct Case {
    int row;
    std::uint8_t after_first, after_second;
    std::uint8_t colour_tagged;
  };
  // Rows 5 to 8 hold DIR, NEW.TXT, OLD.TXT and an empty slot. Each toggle resets the copy count
  // from 7 to 1 on every kind of slot. Only files change marker: their tagged colour is attr_mark,
  // while the directory stays highlighted and the empty slot stays normal.
  const Case cases[] = {
      {6, marker::today_tagged, marker::today, p.settings.attr_mark},
      {7, marker::tagged, marker::plain, p.settings.attr_mark},
      {5, marker::directory, marker::directory, p.settings.attr_highlight},
      {8, ' ', ' ', p.settings.attr_normal},  // empty slot
  };
  for (const Case& c : cases) {
    put_cursor(c.row, 1);
    p.file_list.set_copies(7);
    toggle_tag(p);
    EXPECT_EQ(marker_at(c.row, 1), c.after_first);
    EXPECT_EQ(p.file_list.copies(), 1);
    paint_slot_state(p);
    EXPECT_EQ(machine.attr(c.row, 1), c.colour_tagged);
    toggle_tag(p);
    EXPECT_EQ(marker_at(c.row, 1), c.after_second);
  }
  // A deleted entry cannot be tagged.
  put_cursor(7, 1);
  // The deleted marker replaces the plain one. Toggling leaves it, and painting uses deleted_attr.
  mark_deleted(p);
  ASSERT_EQ(marker_at(7, 1), marker::deleted);
  toggle_tag(p);
  EXPECT_EQ(marker_at(7, 1), marker::deleted);
  paint_slot_state(p);
  EXPECT_EQ(machine.attr(7, 1), deleted_attr);
}

TEST_F(FileListTest, TagAllAndWalkTheTaggedEntries) {
  make_dir('C', "DIR");
  make_files(25);
  rebuild();
  put_cursor(8, 1);
  // DIR and 25 files make 26 entries; the 26th is on row 11 of column 14. Tagging all leaves the
  // cursor slot in the cursor colour and the directory untagged.
  toggle_all_tags(p);
  EXPECT_EQ(cursor(), std::make_pair(8, 1));
  EXPECT_EQ(machine.attr(8, 1), p.settings.attr_cursor);
  EXPECT_EQ(marker_at(5, 1), marker::directory);
  EXPECT_EQ(marker_at(11, 14), marker::tagged);  // the 26th entry, the last
  EXPECT_EQ(machine.attr(11, 14), p.settings.attr_mark);
  put_cursor(6, 1);
  toggle_tag(p);  // untag F001.TXT
  put_cursor(7, 1);
  toggle_tag(p);  // and F002.TXT

  put_cursor(5, 1);
  std::vector<std::string> walked;
  // next_tagged stops on a tagged entry at or after the cursor. Moving down after each stop walks
  // F003 to F025, skipping DIR and the two untagged files. The loop ends on the last entry.
  while (next_tagged(p)) {
    walked.push_back(p.file_list.current_name());
    if (cursor() == std::make_pair(11, 14)) break;
    move_down(p);
  }
  ASSERT_EQ(walked.size(), 23u);
  EXPECT_EQ(walked.front(), "F003.TXT");
  EXPECT_EQ(walked.back(), "F025.TXT");

  // Nothing tagged after the cursor: the walk ends on the last entry.
  toggle_tag(p);
  EXPECT_FALSE(next_tagged(p));
}

TEST_F(FileListTest, EntryKindAndDirectoryPaths) {
  make_dir('C', "A/B/SUB");
  machine.write_file('C', "A/B/F.TXT", "");
  ASSERT_EQ(p.machine.dos().change_directory("\\A\\B"), 0);
  rebuild();
  ASSERT_EQ(name_at(5, 1), ".");
  ASSERT_EQ(name_at(6, 1), "..");
  struct Case {
    int row;
    EntryKind kind;
    const char* path;
  };
  // In \A\B the rows are ".", "..", SUB, F.TXT and an empty slot. "." gives "\.", ".." gives the
  // parent, and a plain directory gives its full path.
  const Case cases[] = {{5, EntryKind::directory, "\\."},
                        {6, EntryKind::directory, "\\A"},
                        {7, EntryKind::directory, "\\A\\B\\SUB"},
                        {8, EntryKind::file, nullptr},
                        {9, EntryKind::not_found, nullptr}};
  for (const Case& c : cases) {
    put_cursor(c.row, 1);
    EXPECT_EQ(entry_kind(p), c.kind) << c.row;
    if (c.path != nullptr) {
      EXPECT_EQ(entry_dir_path(p), c.path);
    }
  }
  // Once F.TXT is gone from disk its slot reads not_found, so the kind comes from the disk and not
  // from the list alone.
  std::filesystem::remove(machine.drive_root('C') + "/A/B/F.TXT");
  put_cursor(8, 1);
  EXPECT_EQ(entry_kind(p), EntryKind::not_found);
}

TEST(FileListPaths, DirPathFor) {
  struct Case {
    const char* name;
    const char* current;
    const char* expected;
  };
  // ".." drops the last part of the current path, and with one part gives "\". An empty current
  // path, the root, puts a plain name right after the backslash.
  const Case cases[] = {
      {".", "A\\B", "\\."},
      {"..", "A\\B", "\\A"},
      {"..", "A", "\\"},
      {"..", "LONGNAME.DIR\\ANOTHER.ONE\\THIRD", "\\LONGNAME.DIR\\ANOTHER.ONE"},
      {"SUB", "", "\\SUB"},
      {"SUB", "A", "\\A\\SUB"},
  };
  for (const Case& c : cases) EXPECT_EQ(dir_path_for(c.name, c.current), c.expected) << c.name;
}

}  // namespace
}  // namespace lorvane::browser
