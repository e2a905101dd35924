#pragma once
// The file list on the screen: the directory scan into the list model, the sort, and the page of
// 114 slots that draws it. Every slot is 12 name cells and a marker cell; each paint of a slot,
// marker, colour and the cursor bar comes from the model, and tagging, the cursor keys and the
// walk over tagged entries change the model and draw it again. The screen cursor
// (cursor_row, cursor_col) follows the model's cursor onto its slot's first cell.

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/file_list_model.h"

namespace lorvane {
struct SettingsRecord;
}  // namespace lorvane

namespace lorvane::browser {

struct Context;

inline constexpr int slot_top_row = 5;
inline constexpr int slot_bottom_row = 23;
inline constexpr int first_slot_col = 1;
inline constexpr int last_slot_col = 66;
inline constexpr int slot_step = 13;  // 12 name cells and the marker
inline constexpr int slot_rows = 19;
inline constexpr int slots_per_page = 114;

// The marker cell of each mark.
namespace marker {
inline constexpr std::uint8_t plain = 0xB3;
inline constexpr std::uint8_t tagged = 0x11;
inline constexpr std::uint8_t today = 0xFD;
inline constexpr std::uint8_t today_tagged = 0x1B;
inline constexpr std::uint8_t directory = 0xB4;
inline constexpr std::uint8_t deleted = 0xB1;
}  // namespace marker
std::uint8_t marker_of(model::Mark mark);

inline constexpr std::uint8_t deleted_attr = 0x4E;  // yellow on red

struct SlotPosition {
  std::uint8_t row = slot_top_row;
  std::uint8_t col = first_slot_col;
  friend bool operator==(const SlotPosition&, const SlotPosition&) = default;
};

// A slot of the page (0 to 113, down the columns) on the screen, and back.
SlotPosition slot_position(std::size_t slot);
std::size_t slot_index(SlotPosition position);
// The slot of the model's cursor.
SlotPosition cursor_slot(const Context& p);
// The model's cursor to the slot, and the screen cursor onto it (nothing painted).
void select_slot(Context& p, SlotPosition position);

enum class SortRun : std::uint8_t { directories, files };

// 1 + the entries shown up to the end of the page: PgDn turns the page from 113 on, and the
// "[Page Dn]" label shows from 114 on.
std::size_t shown_count(const model::FileList& list);

// Fills the list from the current directory: directories (sorted), then files (sorted later by
// the main loop with sort_list). False when the search failed: a warning beep, back to the start
// directory (with "*.*" from then on when the mask cannot be searched there either) and a rescan
// is requested. A failure right after such a return gives an empty list instead, so that the
// scans never go round without end.
bool scan_directory(Context& p);
void sort_list(Context& p, SortRun run);
// Ctrl-X: alpha, extension, off, alpha...
void next_sort_mode(Context& p);
// At start-up: the sort message from sort_mode (an out-of-range mode becomes 0).
void sort_message_for_mode(SettingsRecord& settings);
const char* sort_message_text(const SettingsRecord& settings);

void show_first_page(Context& p);
// PgDn: the next 114 entries, or the first page again after the last.
void show_next_page(Context& p);

// Shows the page that holds the entry whose Linux name in the current directory is `host_name`
// and puts the cursor on its slot; nothing when the list has no such entry.
void show_page_with(Context& p, const std::string& host_name);

// Paints the slot under the cursor: in attr_cursor when `attr` is attr_cursor, else in the
// colour of its mark (`attr` for a plain file).
void draw_cursor_bar(Context& p, std::uint8_t attr);
// The slot under the cursor in its state colour.
void paint_slot_state(Context& p);
// Tags or untags the entry under the cursor and shows its marker.
void toggle_tag(Context& p);
void toggle_all_tags(Context& p);
// From the slot under the cursor, the next tagged entry of the page: the cursor goes there, the
// slots passed are painted in their colours and the bar stands on the entry found.
bool next_tagged(Context& p);
// The entry under the cursor was removed from the disk: its marker says so.
void mark_deleted(Context& p);

void move_right(Context& p);
void move_left(Context& p);
void move_down(Context& p);
void move_up(Context& p);
void move_home(Context& p);
void move_end(Context& p);
void repaint_list(Context& p);

enum class EntryKind : std::uint8_t { directory = 0, file = 1, not_found = 2 };
EntryKind entry_kind(Context& p);
// The absolute path of the directory entry under the cursor.
std::string entry_dir_path(Context& p);
// The same from a name and the current directory (as DOS gives it: no drive, no leading '\').
std::string dir_path_for(const std::string& name, const std::string& current_dir);

}  // namespace lorvane::browser
