#include "model/file_list_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvane::model {
namespace {

// A list of `files` files after `directories` directories, its first page shown.
FileList list_of(std::size_t files, std::size_t directories = 0) {
  FileList list;
  list.reset("/data/texts");
  for (std::size_t i = 0; i < directories + files; ++i) {
    FileEntry entry;
    entry.short_name = (i < directories ? "D" : "F") + std::to_string(i);
    entry.host_name = "real name " + std::to_string(i);
    entry.attributes = i < directories ? platform::dos_attr::directory : 0;
    list.entries.push_back(entry);
  }
  list.directory_count = directories;
  list.show_page(0);
  return list;
}

std::vector<std::string> tagged_names(const FileList& list) {
  std::vector<std::string> names;
  for (const FileEntry* entry : list.tagged_on_page()) names.push_back(entry->short_name);
  return names;
}

TEST(FileListModel, CursorKeysOverPagesOfEveryShape) {
  using Move = void (FileList::*)();
  struct Case {
    std::size_t entries;
    std::size_t from;
    Move move;
    std::size_t to;
  };
  const Case cases[] = {
      // 40 entries: columns 0 and 1 full, two in column 2.
      {40, 0, &FileList::cursor_up, 0},
      {40, 0, &FileList::cursor_left, 0},
      {40, 18, &FileList::cursor_down, 19},     // foot of a column: top of the next
      {40, 19, &FileList::cursor_up, 18},       // and back
      {40, 38, &FileList::cursor_right, 1},     // nothing to the right: first column, a row down
      {40, 1, &FileList::cursor_left, 38},      // a row up, past the empty slots on the right
      {40, 39, &FileList::cursor_down, 39},     // the last entry stays
      {40, 20, &FileList::cursor_right, 39},    //
      {40, 21, &FileList::cursor_right, 3},     // no third row in column 2: a row further down
      {40, 5, &FileList::cursor_end, 39},       //
      {40, 25, &FileList::cursor_home, 0},      //
      {19, 18, &FileList::cursor_down, 1},      // one full column: down from its foot
      {114, 113, &FileList::cursor_down, 113},  // the page's last slot
      {114, 113, &FileList::cursor_right, 113},
      {114, 95, &FileList::cursor_right, 1},  // last column: first column, a row down
      {0, 0, &FileList::cursor_down, 0},      // an empty page
      {0, 0, &FileList::cursor_end, 0},
  };
  for (const Case& c : cases) {
    FileList list = list_of(c.entries);
    list.put_cursor(c.from);
    (list.*c.move)();
    EXPECT_EQ(list.cursor_slot(), c.to) << c.entries << " entries, from " << c.from;
  }
}

TEST(FileListModel, TagsCopiesAndMarks) {
  FileList list = list_of(3, 1);
  list.at_slot(2)->today = true;
  struct Case {
    std::size_t slot;
    Mark first, second;
  };
  const Case cases[] = {{0, Mark::directory, Mark::directory},
                        {1, Mark::tagged, Mark::plain},
                        {2, Mark::today_tagged, Mark::today},
                        {7, Mark::empty, Mark::empty}};
  for (const Case& c : cases) {
    list.put_cursor(c.slot);
    list.set_copies(9);
    list.toggle_tag();
    EXPECT_EQ(mark_of(list.at_cursor()), c.first) << c.slot;
    EXPECT_EQ(list.copies(), 1) << c.slot;
    list.toggle_tag();
    EXPECT_EQ(mark_of(list.at_cursor()), c.second) << c.slot;
  }

  // A deleted entry shows as deleted, tagged or not, and its tag cannot change.
  list.put_cursor(3);
  list.toggle_tag();
  list.at_cursor()->deleted = true;
  EXPECT_EQ(mark_of(list.at_cursor()), Mark::deleted);
  list.toggle_tag();
  EXPECT_TRUE(list.at_cursor()->tagged);
  EXPECT_EQ(tagged_names(list), std::vector<std::string>{});

  // Tag all flips every file of the page, directories stay, the cursor stays.
  list.put_cursor(2);
  list.toggle_page_tags();
  EXPECT_EQ(tagged_names(list), (std::vector<std::string>{"F1", "F2"}));
  EXPECT_EQ(list.cursor_slot(), 2u);

  // Another page: nothing tagged, deleted or copied any more.
  list.set_copies(5);
  list.show_page(0);
  EXPECT_EQ(tagged_names(list), std::vector<std::string>{});
  EXPECT_EQ(mark_of(list.at_slot(3)), Mark::plain);
  list.put_cursor(2);
  EXPECT_EQ(list.copies(), 1);
}

TEST(FileListModel, NextTaggedWalksDownTheColumnsOfThePage) {
  FileList list = list_of(60);
  for (const std::size_t slot : {3u, 19u, 40u, 59u}) {
    list.put_cursor(slot);
    list.toggle_tag();
  }
  list.put_cursor(0);
  std::vector<std::size_t> found;
  while (list.next_tagged()) {
    found.push_back(list.cursor_slot());
    list.toggle_tag();
    list.cursor_down();
  }
  EXPECT_EQ(found, (std::vector<std::size_t>{3, 19, 40, 59}));
  EXPECT_EQ(list.cursor_slot(), 59u) << "the walk ends on the last entry";

  // Nothing tagged after the cursor; an empty slot ends the walk where it is.
  list.put_cursor(10);
  EXPECT_FALSE(list.next_tagged());
  EXPECT_EQ(list.cursor_slot(), 59u);
  list.put_cursor(70);
  EXPECT_FALSE(list.next_tagged());
  EXPECT_EQ(list.cursor_slot(), 70u);
}

TEST(FileListModel, PagesNamesAndPaths) {
  FileList list = list_of(130);
  EXPECT_TRUE(list.page_full());
  list.put_cursor(113);
  EXPECT_FALSE(list.step_to_next_slot()) << "the grid ends";
  EXPECT_EQ(list.cursor_slot(), 113u);
  list.show_page(114);
  EXPECT_EQ(list.page_count, 16u);
  EXPECT_FALSE(list.page_full());
  EXPECT_EQ(list.current_name(), "F114");
  list.put_cursor(15);
  EXPECT_FALSE(list.step_to_next_slot()) << "an empty slot";
  EXPECT_EQ(list.current_name(), "");
  EXPECT_EQ(list.copies(), 1);

  list.put_cursor(1);
  EXPECT_EQ(list.host_path(*list.at_cursor()), "/data/texts/real name 115");
  list.directory = "/";
  EXPECT_EQ(list.host_path(*list.at_cursor()), "/real name 115");
}

}  // namespace
}  // namespace lorvane::model
