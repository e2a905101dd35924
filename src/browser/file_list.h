#pragma once
// The file list: the directory scan, the sort, and the page of 114 slots on the screen. Once a
// page is shown the screen itself records each entry's state: every slot is 12 name cells and a
// marker cell, and tagging, the cursor bar and the walk over tagged entries read them back.
// The list cursor is the screen cursor (cursor_row, cursor_col) on a slot's first cell.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lorvane {
struct Program;
struct SettingsRecord;
}  // namespace lorvane

namespace lorvane::browser {

// The 8.3 name as the directory search returns it, then 0x00, then spaces up to 12 bytes.
using FileEntry = std::array<std::uint8_t, 12>;

inline constexpr int slot_top_row = 5;
inline constexpr int slot_bottom_row = 23;
inline constexpr int first_slot_col = 1;
inline constexpr int last_slot_col = 66;
inline constexpr int slot_step = 13;  // 12 name cells and the marker
inline constexpr int slot_rows = 19;
inline constexpr int slots_per_page = 114;

namespace marker {
inline constexpr std::uint8_t plain = 0xB3;
inline constexpr std::uint8_t tagged = 0x11;
inline constexpr std::uint8_t today = 0xFD;
inline constexpr std::uint8_t today_tagged = 0x1B;
inline constexpr std::uint8_t directory = 0xB4;
inline constexpr std::uint8_t deleted = 0xB1;
constexpr bool is_tag(std::uint8_t m) {
  return m == tagged || m == today_tagged;
}
}  // namespace marker

inline constexpr std::uint8_t deleted_attr = 0x4E;  // yellow on red

struct SlotPosition {
  std::uint8_t row = slot_top_row;
  std::uint8_t col = first_slot_col;
  friend bool operator==(const SlotPosition&, const SlotPosition&) = default;
};

struct FileList {
  // Directories first, then files; every matching entry is kept.
  std::vector<FileEntry> entries;
  std::size_t directory_count = 0;
  std::size_t list_next = 0;    // next entry the page display shows
  std::size_t shown_count = 1;  // 1 + entries shown since the display started from the first
  SlotPosition last_slot;       // slot of the last entry shown on the page
  bool page_full = false;
  bool first_page = false;  // PgDn went back to the first entry
  bool list_not_empty = false;
  std::array<std::uint8_t, slots_per_page> copies_table{};
  // The name last read from the screen (or found by the search), 0x00-terminated.
  std::array<std::uint8_t, 13> current_name{};
  std::size_t copies_index = 0;  // slot of the last draw_cursor_bar
  bool on_tagged = false;
  bool newly_tagged = false;
  bool skip_sort_message = false;  // the next sort shows no box (set after the viewer)
  // The record's file mask could not be searched even in the start directory: the scans of this
  // run use "*.*" (the record keeps its mask).
  bool mask_unusable = false;
  bool last_scan_failed = false;  // the scan before went back to the start directory

  FileList() { copies_table.fill(1); }
  std::size_t list_count() const { return entries.size(); }
};

enum class SortRun : std::uint8_t { directories, files };

// `current_name` up to its terminating zero.
std::string current_name_text(const FileList& list);

// The sort key of an entry: `length` bytes from `offset`, cut at the entry's end.
struct SortKey {
  std::size_t offset;
  std::size_t length;
};
// Orders entries as the list's bubble sort does (exchange only when the first key is greater),
// with a stable sort. `extension_keys` takes each entry's key from just after its first dot.
void sort_entries(std::vector<FileEntry>::iterator first, std::vector<FileEntry>::iterator last,
                  SortKey key, bool extension_keys);
// The entry as the search fills it: the name, 0x00, spaces.
FileEntry make_entry(const std::string& name);

// Fills the list from the current directory: directories (sorted), then files (sorted later by
// the main loop with sort_list). False when the search failed: a warning beep, back to the start
// directory (with "*.*" from then on when the mask cannot be searched there either) and a rescan
// is requested. A failure right after such a return gives an empty list instead, so that the
// scans never go round without end.
bool scan_directory(Program& p);
void sort_list(Program& p, SortRun run);
// Ctrl-X: alpha, extension, off, alpha...
void next_sort_mode(Program& p);
// At start-up: the sort message from sort_mode (an out-of-range mode becomes 0).
void sort_message_for_mode(SettingsRecord& settings);
const char* sort_message_text(const SettingsRecord& settings);

void show_first_page(Program& p);
// PgDn: the next 114 entries, or the first page again after the last.
void show_next_page(Program& p);

// Shows the page that holds the entry whose Linux name in the current directory is `host_name`
// and puts the cursor on its slot; nothing when the list has no such entry.
void show_page_with(Program& p, const std::string& host_name);

void read_screen_name(Program& p);
// Paints the slot under the cursor: in attr_cursor when `attr` is attr_cursor, else in the
// colour of its marker (`attr` for a plain file). Sets on_tagged and copies_index.
void draw_cursor_bar(Program& p, std::uint8_t attr);
// The slot under the cursor in its state colour.
void paint_slot_state(Program& p);
void toggle_tag(Program& p);
void toggle_all_tags(Program& p);
// From the slot under the cursor, the next tagged entry of the page; its name in current_name.
bool next_tagged(Program& p);

void move_right(Program& p);
void move_left(Program& p);
void move_down(Program& p);
void move_up(Program& p);
void move_home(Program& p);
void move_end(Program& p);
void repaint_list(Program& p);

enum class EntryKind : std::uint8_t { directory = 0, file = 1, not_found = 2 };
EntryKind entry_kind(Program& p);
// The absolute path of the directory entry under the cursor.
std::string entry_dir_path(Program& p);
// The same from a name and the current directory (as DOS gives it: no drive, no leading '\').
std::string dir_path_for(const std::string& name, const std::string& current_dir);

// Copies-table position of the slot at (row, col), rows 5 to 23.
std::size_t copies_position(int row, int col);
std::uint8_t& copies_slot(Program& p);

// Reading slots on the screen.
std::uint8_t slot_marker(const Program& p, int row, int col);
bool slot_empty(const Program& p, int row, int col);

}  // namespace lorvane::browser
