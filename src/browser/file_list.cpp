/*
 * Draws the file list's page and keeps it in step with model::FileList: scanning the current
 * directory into it, sorting, paging, and moving the cursor bar and tag markers. Entries show in
 * slots that run down six columns, each a 12-character name, a marker cell and colouring from its
 * mark, written straight into video memory. The model owns the entries, the page window
 * (page_first, page_count) and the cursor; these functions change the model first, then repaint
 * the slots affected. Entries hold directory_count directories first, then files, and each run is
 * sorted on its own.
 */
#include "browser/file_list.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "browser/context.h"
#include "browser/drive_dir.h"
#include "browser/file_screen.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::browser {

namespace {

platform::Cell& cell(Context& p, int row, int col) {
  return p.machine.video().at(row, col);
}

void set_screen_cursor(Context& p, SlotPosition slot) {
  p.kit.screen.cursor_row = slot.row;
  p.kit.screen.cursor_col = slot.col;
}

// The screen cursor onto the model's cursor.
void follow_cursor(Context& p) {
  set_screen_cursor(p, cursor_slot(p));
}

// Keeps each cell's character, sets its attribute.
void paint_cells(Context& p, int row, int col, int count, std::uint8_t attr) {
  for (int i = 0; i < count; ++i) cell(p, row, col + i).attr = attr;
}

// The colour of a mark; `plain` for a plain file or an empty slot.
std::uint8_t mark_colour(const SettingsRecord& settings, model::Mark mark, std::uint8_t plain) {
  // Tagged wins over today: a file that is both gets attr_mark.
  switch (mark) {
    case model::Mark::tagged:
    case model::Mark::today_tagged:
      return settings.attr_mark;
    case model::Mark::today:
      return settings.attr_today;
    case model::Mark::directory:
      return settings.attr_highlight;
    case model::Mark::deleted:
      return deleted_attr;
    default:
      return plain;
  }
}

// The slot in attr_cursor when `attr` is attr_cursor, else in the colour of its mark.
void paint_slot(Context& p, std::size_t slot, std::uint8_t attr) {
  // Any attribute other than attr_cursor thus takes the bar off: a marked entry gets its mark
  // colour back, while a plain entry or an empty slot gets the attribute passed.
  const std::uint8_t colour =
      attr == p.settings.attr_cursor
          ? attr
          : mark_colour(p.settings, model::mark_of(p.file_list.at_slot(slot)), attr);
  const SlotPosition at = slot_position(slot);
  paint_cells(p, at.row, at.col, slot_step, colour);
}

// The marker cell of a slot that holds an entry, from its mark.
void show_marker(Context& p, std::size_t slot) {
  // A slot past the page's entries keeps its cell; the marker goes in the cell right after the
  // 12-character name.
  const model::FileEntry* entry = p.file_list.at_slot(slot);
  if (entry == nullptr) return;
  const SlotPosition at = slot_position(slot);
  cell(p, at.row, at.col + 12).ch = marker_of(model::mark_of(entry));
}

// file_mask is read up to its first zero byte, or whole when it holds none.
std::string pattern_text(const SettingsRecord& settings) {
  std::string pattern;
  for (std::uint8_t byte : settings.file_mask) {
    if (byte == 0) break;
    pattern += static_cast<char>(byte);
  }
  return pattern;
}

// Whether a search with the pattern can run here at all (finding nothing is fine).
bool pattern_searchable(Context& p, const std::string& pattern) {
  platform::FindData found;
  const platform::DosError error =
      p.machine.dos().find_first(pattern, platform::dos_attr::directory, found);
  // Unlike search_works, file_not_found also counts here, since a pattern matching nothing is no
  // failure.
  return error == platform::dos_error::none || error == platform::dos_error::no_more_files ||
         error == platform::dos_error::file_not_found;
}

// Today as DOS packs a file's date.
std::uint16_t packed_today(Context& p) {
  // The year's offset from 1980 fills the top seven bits, the month the next four and the day the
  // low five, so month 3, day 15 add 3*32+15 = 111 to offset*512.
  const platform::DosDate today = p.machine.date();
  return static_cast<std::uint16_t>(((today.year - 1980) & 0x7F) * 512 + today.month * 32 +
                                    today.day);
}

model::FileEntry entry_found(const platform::FindData& found) {
  model::FileEntry entry;
  entry.host_name = found.host_name;
  // Longer names are cut to twelve characters, the width a slot shows.
  entry.short_name = found.name.substr(0, 12);
  entry.size = found.size;
  entry.stamp = found.stamp;
  entry.attributes = found.attr;
  return entry;
}

// One search serves both runs: the directories whose attribute is exactly 0x10, and the entries
// a search for normal files would find (no directory bit; the search leaves out hidden and system
// entries). True when it ended normally: no more files, or nothing matched a plain name.
bool search_directory(Context& p, const std::string& pattern,
                      std::vector<model::FileEntry>& files) {
  platform::FindData found;
  platform::Dos& dos = p.machine.dos();
  platform::DosError error = dos.find_first(pattern, platform::dos_attr::directory, found);
  while (error == platform::dos_error::none) {
    // Directories go straight into the list's entries; an entry with the directory bit plus any
    // other bit lands in neither run.
    if (found.attr == platform::dos_attr::directory) {
      p.file_list.entries.push_back(entry_found(found));
    } else if ((found.attr & platform::dos_attr::directory) == 0) {
      files.push_back(entry_found(found));
    }
    error = dos.find_next(found);
  }
  return error == platform::dos_error::no_more_files ||
         error == platform::dos_error::file_not_found;
}

void show_sort_box(Context& p, const char* text) {
  ui::CursorKeeper keep(p.kit);
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 1, 29, 3, 51);
  ui::clear_window(p.kit);
  ui::draw_frame(p.kit);
  ui::put_text_at(p.kit, 2, 31, text, p.settings.attr_normal);
}

void clear_sort_box(Context& p) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 1, 29, 3, 51);
  ui::clear_window(p.kit);
}

// A file of today's date that can be read is marked as today's.
bool of_today(Context& p, const model::FileEntry& entry, std::uint16_t today) {
  if (entry.directory() || entry.stamp.date != today) return false;
  platform::Dos& dos = p.machine.dos();
  platform::DosHandle handle = 0;
  // Opening for reading tests that the file can be read; the handle is closed at once.
  if (dos.open(entry.short_name, platform::OpenMode::read, handle) != platform::dos_error::none) {
    return false;
  }
  dos.close(handle);
  return true;
}

// The name in attr_normal and its marker, then a directory or today's file in its colour.
void show_entry(Context& p, std::size_t slot, std::uint16_t today) {
  // The slot must hold an entry. The today flag is worked out again each time the entry is shown.
  model::FileEntry& entry = *p.file_list.at_slot(slot);
  entry.today = of_today(p, entry, today);
  const SlotPosition at = slot_position(slot);
  p.kit.screen.text_attr = p.settings.attr_normal;
  // Two bytes per screen cell, so the byte offset is twice the cell index.
  unsigned offset = static_cast<unsigned>(at.row * platform::screen_cols + at.col) * 2;
  for (std::size_t i = 0; i < 12; ++i) {
    const auto byte =
        i < entry.short_name.size() ? static_cast<std::uint8_t>(entry.short_name[i]) : 0;
    // Spaces, control bytes and the padding after a short name all go out as byte 0.
    offset = ui::put_cell(p.kit, byte <= 0x20 ? 0x00 : byte, offset);
  }
  ui::put_cell(p.kit, marker::plain, offset);
  const model::Mark mark = model::mark_of(&entry);
  if (mark != model::Mark::plain) {
    show_marker(p, slot);
    paint_cells(p, at.row, at.col, slot_step, mark_colour(p.settings, mark, 0));
  }
}

// The page from entry `first` on, down the columns, the cursor on its first slot.
void show_page(Context& p, std::size_t first) {
  model::FileList& list = p.file_list;
  list.show_page(first);
  const std::uint16_t today = packed_today(p);
  ui::mouse_hide(p.kit);
  for (std::size_t slot = 0; slot < list.page_count; ++slot) show_entry(p, slot, today);
  ui::mouse_show(p.kit);
  follow_cursor(p);
  clear_sort_box(p);
  // The next sort shows its message box again.
  p.file_screen_state.skip_sort_message = false;
  ui::flush_keys(p.kit);
}

// Takes the bar off the old slot in its mark colour, lets step move the model's cursor, then
// paints the bar on the new slot and moves the screen cursor there.
template <typename Step>
void move_with_bar(Context& p, Step step) {
  ui::mouse_hide(p.kit);
  paint_slot_state(p);
  step(p.file_list);
  follow_cursor(p);
  draw_cursor_bar(p, p.settings.attr_cursor);
  ui::set_cursor(p.kit);
  ui::mouse_show(p.kit);
}

}  // namespace

std::uint8_t marker_of(model::Mark mark) {
  switch (mark) {
    case model::Mark::tagged:
      return marker::tagged;
    case model::Mark::today:
      return marker::today;
    case model::Mark::today_tagged:
      return marker::today_tagged;
    case model::Mark::directory:
      return marker::directory;
    case model::Mark::deleted:
      return marker::deleted;
    default:
      return marker::plain;
  }
}

// Slots fill a column top to bottom before the next: slot slot_rows + 2 is the third row of the
// second column.
SlotPosition slot_position(std::size_t slot) {
  return {static_cast<std::uint8_t>(slot_top_row + slot % slot_rows),
          static_cast<std::uint8_t>(first_slot_col + slot / slot_rows * slot_step)};
}

// The inverse of slot_position within the grid; a position outside is clamped, so a row above the
// first slot row counts as that row and a column past the sixth as the sixth.
std::size_t slot_index(SlotPosition position) {
  const int row = std::clamp<int>(position.row, slot_top_row, slot_bottom_row) - slot_top_row;
  const int column = std::clamp((position.col - first_slot_col) / slot_step, 0, 5);
  return static_cast<std::size_t>(column * slot_rows + row);
}

SlotPosition cursor_slot(const Context& p) {
  return slot_position(p.file_list.cursor_slot());
}

void select_slot(Context& p, SlotPosition position) {
  p.file_list.put_cursor(slot_index(position));
  follow_cursor(p);
}

// Example: page_first 0 and page_count 40 give 41.
std::size_t shown_count(const model::FileList& list) {
  return list.page_first + list.page_count + 1;
}

// Reads the current directory into the list: directories sorted by their first eight characters,
// then files in search order. A failed search beeps, goes back to the start directory or the root,
// asks for a rescan and returns false. A second failure in a row leaves an empty list and returns
// true.
bool scan_directory(Context& p) {
  model::FileList& list = p.file_list;
  FileScreenState& state = p.file_screen_state;
  SettingsRecord& settings = p.settings;
  platform::Dos& dos = p.machine.dos();
  const std::uint16_t kept_length = settings.sort_key_length;
  const std::uint16_t kept_offset = settings.sort_key_offset;
  // The user's sort key is put back once the directories are sorted.
  settings.sort_key_length = 8;
  settings.sort_key_offset = 0;
  list.reset(dos.host_directory(dos.current_drive()));
  show_free_space(p);

  std::vector<model::FileEntry> files;
  const std::string mask = pattern_text(settings);
  // Directories are pushed into entries during the search, so their count is the size right after
  // it.
  const bool searched = search_directory(p, state.mask_unusable ? "*.*" : mask, files);
  list.directory_count = list.entries.size();
  sort_list(p, SortRun::directories);
  settings.sort_key_length = kept_length;
  settings.sort_key_offset = kept_offset;
  if (searched) {
    state.last_scan_failed = false;
    // The files go after the directories unsorted; this function leaves their order to sort_list
    // with SortRun::files.
    list.entries.insert(list.entries.end(), std::make_move_iterator(files.begin()),
                        std::make_move_iterator(files.end()));
    return true;
  }

  ui::beep(p.kit, ui::beep_warning);
  if (state.last_scan_failed) {
    // Not even the start directory (or the root) can be listed: nothing to show, but the user
    // keeps the menus to go elsewhere or quit.
    state.last_scan_failed = false;
    list.entries.clear();
    list.directory_count = 0;
    return true;
  }
  state.last_scan_failed = true;
  recover_from_failed_scan(p);
  // Tested in the directory the recovery moved to: if the mask cannot be searched even there,
  // later scans use *.* instead.
  if (!state.mask_unusable && !pattern_searchable(p, mask)) state.mask_unusable = true;
  p.run.rescan_request = true;
  return false;
}

// The message box shows even with sorting off (mode 2), unless skip_sort_message is set. A run is
// the directories before directory_count or the files after them, and one of 0 or 1 entries is
// left as is. The flag passed last is true only for files in mode 1, so directories always sort by
// the key alone.
void sort_list(Context& p, SortRun run) {
  model::FileList& list = p.file_list;
  const SettingsRecord& settings = p.settings;
  if (!p.file_screen_state.skip_sort_message) show_sort_box(p, sort_message_text(settings));
  if (settings.sort_mode == 2) return;
  const auto first = list.entries.begin() +
                     static_cast<std::ptrdiff_t>(run == SortRun::files ? list.directory_count : 0);
  const auto last = run == SortRun::files
                        ? list.entries.end()
                        : list.entries.begin() + static_cast<std::ptrdiff_t>(list.directory_count);
  if (last - first < 2) return;
  model::sort_entries(first, last, {settings.sort_key_offset, settings.sort_key_length},
                      settings.sort_mode == 1 && run == SortRun::files);
}

// Cycles 0, 1, 2, 0. Mode 0 sorts on 12 characters from offset 0, mode 1 on 3 from offset 10; mode
// 2 keeps the key, as sort_list does not sort then.
void next_sort_mode(Context& p) {
  SettingsRecord& settings = p.settings;
  settings.sort_mode = static_cast<std::uint8_t>(settings.sort_mode + 1);
  if (settings.sort_mode >= 3) settings.sort_mode = 0;
  if (settings.sort_mode == 0) {
    settings.sort_key_length = 12;
    settings.sort_key_offset = 0;
  } else if (settings.sort_mode == 1) {
    settings.sort_key_length = 3;
    settings.sort_key_offset = 10;
  }
  settings.sort_message = settings.sort_mode;
  show_sort_box(p, sort_message_text(settings));
}

// A stored mode above 2 falls back to 0, so the message always matches a mode sort_list knows.
void sort_message_for_mode(SettingsRecord& settings) {
  if (settings.sort_mode > 2) settings.sort_mode = 0;
  settings.sort_message = settings.sort_mode;
}

// Any value other than 1 or 2 gives the alpha text.
const char* sort_message_text(const SettingsRecord& settings) {
  switch (settings.sort_message) {
    case 1:
      return "Extension sort on";
    case 2:
      return "Sorting off ";
    default:
      return "Alpha sort on";
  }
}

void show_first_page(Context& p) {
  show_page(p, 0);
}

// Does nothing until page_first + page_count reaches 112. Otherwise it redraws the frame and title
// and shows the next page, or the first again when this page reaches the list's end. Example: 150
// entries, page_first 112, page_count 38: shown_count is 151, and 150 + 1 <= 151, so it wraps to
// entry 0 and sets first_page.
void show_next_page(Context& p) {
  model::FileList& list = p.file_list;
  if (shown_count(list) < 113) return;
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 1, 0, 23, 79);
  ui::clear_window(p.kit);
  ui::set_window(s, 0, 0, 2, 79);
  ui::draw_frame(p.kit);
  draw_title_line(p);
  const bool last_page = list.size() + 1 <= shown_count(list);
  p.file_screen_state.first_page = last_page;
  show_page(p, last_page ? 0 : list.page_first + list.page_count);
  ui::put_text_at(p.kit, 4, 1, "[~Page Dn~]", p.settings.attr_mark);
  follow_cursor(p);
  ui::set_cursor(p.kit);
}

// Pages forward until the named entry is on screen, then puts the cursor on it; a page that is not
// full ends the search, as no later page exists.
void show_page_with(Context& p, const std::string& host_name) {
  model::FileList& list = p.file_list;
  const auto found =
      std::find_if(list.entries.begin(), list.entries.end(),
                   [&](const model::FileEntry& entry) { return entry.host_name == host_name; });
  // Not listed (the mask leaves it out): the first page stays.
  if (found == list.entries.end()) return;
  const auto index = static_cast<std::size_t>(found - list.entries.begin());
  while (index < list.page_first || index >= list.page_first + list.page_count) {
    if (!list.page_full()) return;
    show_next_page(p);
  }
  select_slot(p, slot_position(index - list.page_first));
}

void draw_cursor_bar(Context& p, std::uint8_t attr) {
  paint_slot(p, p.file_list.cursor_slot(), attr);
}

// paint_slot turns attr_normal into the entry's mark colour, so this takes the bar off without
// losing the mark.
void paint_slot_state(Context& p) {
  draw_cursor_bar(p, p.settings.attr_normal);
}

// Only the marker cell is redrawn; the bar's colour stays over the slot.
void toggle_tag(Context& p) {
  p.file_list.toggle_tag();
  show_marker(p, p.file_list.cursor_slot());
}

// The loop paints over the bar, so it is drawn back on the cursor's slot afterwards.
void toggle_all_tags(Context& p) {
  ui::CursorKeeper keep(p.kit);
  ui::mouse_hide(p.kit);
  model::FileList& list = p.file_list;
  list.toggle_page_tags();
  for (std::size_t slot = 0; slot < list.page_count; ++slot) {
    show_marker(p, slot);
    paint_slot(p, slot, p.settings.attr_normal);
  }
  draw_cursor_bar(p, p.settings.attr_cursor);
  ui::mouse_show(p.kit);
}

// Returns whether a tagged entry was found; a find on the cursor's own slot repaints nothing.
bool next_tagged(Context& p) {
  model::FileList& list = p.file_list;
  const std::size_t from = list.cursor_slot();
  const bool found = list.next_tagged();
  const std::size_t to = list.cursor_slot();
  if (found && to == from) return true;
  // The walk leaves each slot it passed in its colour, and the bar on the entry found.
  ui::mouse_hide(p.kit);
  // Without a find, the slot the cursor stopped on is painted too, and no bar is drawn.
  for (std::size_t slot = from; slot < to || (!found && slot == to); ++slot) {
    paint_slot(p, slot, p.settings.attr_normal);
  }
  follow_cursor(p);
  if (found) draw_cursor_bar(p, p.settings.attr_cursor);
  if (to != from) ui::set_cursor(p.kit);
  ui::mouse_show(p.kit);
  return found;
}

// An empty slot under the cursor is left alone; only the flag and the marker change, not the
// colour.
void mark_deleted(Context& p) {
  if (model::FileEntry* entry = p.file_list.at_cursor()) {
    entry->deleted = true;
    show_marker(p, p.file_list.cursor_slot());
  }
}

void move_right(Context& p) {
  move_with_bar(p, [](model::FileList& list) { list.cursor_right(); });
}

void move_left(Context& p) {
  move_with_bar(p, [](model::FileList& list) { list.cursor_left(); });
}

void move_down(Context& p) {
  move_with_bar(p, [](model::FileList& list) { list.cursor_down(); });
}

void move_up(Context& p) {
  move_with_bar(p, [](model::FileList& list) { list.cursor_up(); });
}

void move_home(Context& p) {
  move_with_bar(p, [](model::FileList& list) { list.cursor_home(); });
}

void move_end(Context& p) {
  move_with_bar(p, [](model::FileList& list) { list.cursor_end(); });
}

// Resets the attributes of each cell from slot_top_row to row 24, then colours every slot of a
// page by its mark; the cursor bar is not drawn back.
void repaint_list(Context& p) {
  ui::CursorKeeper keep(p.kit);
  ui::mouse_hide(p.kit);
  for (int row = slot_top_row; row <= 24; ++row) {
    paint_cells(p, row, 0, platform::screen_cols, p.settings.attr_normal);
  }
  for (std::size_t slot = 0; slot < model::page_size; ++slot) {
    paint_slot(p, slot, p.settings.attr_normal);
  }
  ui::mouse_show(p.kit);
}

// An entry counts as a directory only when its attributes are exactly the directory bit, and any
// other combination as a file; no name under the cursor or a failed attribute query gives
// not_found.
EntryKind entry_kind(Context& p) {
  const std::string name = p.file_list.current_name();
  std::uint8_t attr = 0;
  if (name.empty() || p.machine.dos().get_attributes(name, attr) != platform::dos_error::none) {
    return EntryKind::not_found;
  }
  return attr == platform::dos_attr::directory ? EntryKind::directory : EntryKind::file;
}

std::string entry_dir_path(Context& p) {
  return dir_path_for(p.file_list.current_name(), get_current_dir(p));
}

// Examples with current_dir "A\B": ".." gives "\A", "X" gives "\A\B\X". With "A", ".." gives "\";
// with an empty current_dir, "X" gives "\X" and ".." gives "\".
std::string dir_path_for(const std::string& name, const std::string& current_dir) {
  if (name == ".") return "\\.";
  const std::string current = "\\" + current_dir;
  if (name == "..") {
    const std::size_t cut = current.rfind('\\');
    return cut == 0 ? "\\" : current.substr(0, cut);
  }
  return current_dir.empty() ? current + name : current + "\\" + name;
}

}  // namespace lorvane::browser
