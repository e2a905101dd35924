#pragma once
// The file list: the entries of the directory shown, in the order of the sort, with what the user
// gave them (tags, copies, deleted marks), the page of the grid that is shown and the cursor on
// it. Plain data: the file screen draws it, and every command takes its names and tags from it.
//
// The page is a grid of 19 rows by 6 columns filled down the columns; slot k of the page holds
// entry page_first + k. Tags, copies and deleted marks live only on the page shown: showing a
// page clears them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dos/dos.h"

namespace lorvane::model {

inline constexpr std::size_t page_rows = 19;
inline constexpr std::size_t page_columns = 6;
inline constexpr std::size_t page_size = page_rows * page_columns;

struct FileEntry {
  std::string host_name;   // the Linux name, its bytes as the directory holds them
  std::string short_name;  // the 8.3 name the grid shows and DOS finds the entry by
  std::uint64_t size = 0;
  platform::DosStamp stamp;  // date and time
  std::uint8_t attributes = 0;
  bool today = false;  // a file of today's date, as judged when its page was shown
  bool tagged = false;
  bool deleted = false;  // removed from the disk while its page is shown
  std::uint8_t copies = 1;

  bool directory() const { return (attributes & platform::dos_attr::directory) != 0; }
};

// What a slot shows beside its name.
enum class Mark : std::uint8_t { empty, plain, tagged, today, today_tagged, directory, deleted };
Mark mark_of(const FileEntry* entry);
constexpr bool is_tag(Mark mark) {
  return mark == Mark::tagged || mark == Mark::today_tagged;
}

// The sort key of an entry: `length` bytes from `offset` of its name as the directory search
// gives it (the name, 0x00, spaces up to 12 bytes), cut at the twelfth byte.
struct SortKey {
  std::size_t offset;
  std::size_t length;
};
// Orders entries by their keys, equal keys keeping their order. `extension_keys` takes each
// entry's key from just after the first dot of its name.
void sort_entries(std::vector<FileEntry>::iterator first, std::vector<FileEntry>::iterator last,
                  SortKey key, bool extension_keys);

class FileList {
 public:
  // The listing: directories first, then files.
  std::string directory;  // the Linux directory that holds the entries
  std::vector<FileEntry> entries;
  std::size_t directory_count = 0;

  // The page shown: `page_count` entries from `page_first`.
  std::size_t page_first = 0;
  std::size_t page_count = 0;
  // The entry under the cursor: page_first + its slot. A slot past the page's last entry is
  // empty; the cursor stands on one only when the page is.
  std::size_t cursor = 0;

  std::size_t size() const { return entries.size(); }
  // A fresh listing of `dir`: no entries, nothing shown.
  void reset(std::string dir);
  // Shows the entries from `first` on (as many as the page holds): tags, copies and deleted marks
  // cleared, the cursor on the first slot.
  void show_page(std::size_t first);
  bool page_full() const { return page_count == page_size; }

  const FileEntry* at_slot(std::size_t slot) const;
  FileEntry* at_slot(std::size_t slot);
  const FileEntry* at_cursor() const { return at_slot(cursor_slot()); }
  FileEntry* at_cursor() { return at_slot(cursor_slot()); }
  // The short name under the cursor; empty on an empty slot.
  std::string current_name() const;
  // The Linux path of an entry: the directory and its real name.
  std::string host_path(const FileEntry& entry) const;

  std::size_t cursor_slot() const { return cursor - page_first; }
  void put_cursor(std::size_t slot) { cursor = page_first + slot; }
  // The slot of the page's last entry (the first slot of an empty page).
  std::size_t last_slot() const { return page_count == 0 ? 0 : page_count - 1; }

  // The cursor keys. Down at the foot of a column goes to the top of the next, right at the last
  // column to the first column a row down; a step onto an empty slot goes instead to the first
  // column one row further down, and where nothing is, the cursor stays.
  void cursor_down();
  void cursor_up();
  void cursor_left();
  void cursor_right();
  void cursor_home() { put_cursor(0); }
  void cursor_end() { put_cursor(last_slot()); }
  // One slot on down the page, without the rules of the keys: false when the grid ends (the
  // cursor stays) or the slot reached is empty.
  bool step_to_next_slot();

  // Tags or untags the entry under the cursor (a directory and a deleted entry stay as they
  // are); its copies become 1 in every case.
  void toggle_tag();
  // The same for every entry of the page.
  void toggle_page_tags();
  // From the cursor on down the page, the first tagged entry: the cursor goes there. When there
  // is none the cursor ends on the page's last entry (or stays on an empty slot) and false.
  bool next_tagged();
  // The tagged entries of the page, in page order.
  std::vector<const FileEntry*> tagged_on_page() const;

  // The copies of the entry under the cursor (1 on an empty slot).
  std::uint8_t copies() const;
  void set_copies(std::uint8_t count);

 private:
  bool filled(std::size_t row, std::size_t column) const;
  void put_cursor(std::size_t row, std::size_t column) { put_cursor(column * page_rows + row); }
  void step_right_from(std::size_t row, std::size_t column);
  void step_down_from(std::size_t row, std::size_t column);
  void step_left_from(std::size_t row, std::size_t column);
};

}  // namespace lorvane::model
