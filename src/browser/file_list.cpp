#include "browser/file_list.h"

#include <algorithm>

#include "browser/drive_dir.h"
#include "browser/file_screen.h"
#include "shell/program.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::browser {

namespace {

constexpr std::size_t entry_size = 12;

platform::Cell& cell(Program& p, int row, int col) {
  return p.machine.video().at(row, col);
}

const platform::Cell& cell(const Program& p, int row, int col) {
  return p.machine.video().at(row, col);
}

SlotPosition cursor_slot(const Program& p) {
  return {p.kit.screen.cursor_row, p.kit.screen.cursor_col};
}

void set_cursor_slot(Program& p, SlotPosition slot) {
  p.kit.screen.cursor_row = slot.row;
  p.kit.screen.cursor_col = slot.col;
}

// Keeps each cell's character, sets its attribute.
void paint_cells(Program& p, int row, int col, int count, std::uint8_t attr) {
  for (int i = 0; i < count; ++i) cell(p, row, col + i).attr = attr;
}

std::size_t extension_offset(const FileEntry& entry) {
  const auto dot = std::find(entry.begin(), entry.end(), '.');
  return dot == entry.end() ? 9 : static_cast<std::size_t>(dot - entry.begin()) + 1;
}

std::string pattern_text(const SettingsRecord& settings) {
  std::string pattern;
  for (std::uint8_t byte : settings.file_mask) {
    if (byte == 0) break;
    pattern += static_cast<char>(byte);
  }
  return pattern;
}

// Whether a search with the pattern can run here at all (finding nothing is fine).
bool pattern_searchable(Program& p, const std::string& pattern) {
  platform::FindData found;
  const platform::DosError error =
      p.machine.dos().find_first(pattern, platform::dos_attr::directory, found);
  return error == platform::dos_error::none || error == platform::dos_error::no_more_files ||
         error == platform::dos_error::file_not_found;
}

// Today as DOS packs a file's date.
std::uint16_t packed_today(Program& p) {
  const platform::DosDate today = p.machine.date();
  return static_cast<std::uint16_t>(((today.year - 1980) & 0x7F) * 512 + today.month * 32 +
                                    today.day);
}

// One search serves both runs: the directories whose attribute is exactly 0x10, and the entries
// a search for normal files would find (no directory bit; the search leaves out hidden and system
// entries). True when it ended normally: no more files, or nothing matched a plain name.
bool search_directory(Program& p, const std::string& pattern, std::vector<FileEntry>& files) {
  platform::FindData found;
  platform::Dos& dos = p.machine.dos();
  platform::DosError error = dos.find_first(pattern, platform::dos_attr::directory, found);
  while (error == platform::dos_error::none) {
    if (found.attr == platform::dos_attr::directory) {
      p.file_list.entries.push_back(make_entry(found.name));
    } else if ((found.attr & platform::dos_attr::directory) == 0) {
      files.push_back(make_entry(found.name));
    }
    error = dos.find_next(found);
  }
  return error == platform::dos_error::no_more_files ||
         error == platform::dos_error::file_not_found;
}

void show_sort_box(Program& p, const char* text) {
  ui::CursorKeeper keep(p.kit);
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 1, 29, 3, 51);
  ui::clear_window(p.kit);
  ui::draw_frame(p.kit);
  ui::put_text_at(p.kit, 2, 31, text, p.settings.attr_normal);
}

void clear_sort_box(Program& p) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 1, 29, 3, 51);
  ui::clear_window(p.kit);
}

void show_entry(Program& p, const FileEntry& entry, std::uint16_t today) {
  FileList& list = p.file_list;
  ui::ScreenState& s = p.kit.screen;
  const int row = s.cursor_row;
  const int col = s.cursor_col;
  for (std::size_t i = 0; i < entry_size; ++i) {
    list.current_name[i] = entry[i] <= 0x20 ? 0x00 : entry[i];
  }
  list.current_name[entry_size] = 0x00;
  s.text_attr = p.settings.attr_normal;
  unsigned offset = ui::cell_offset(s);
  for (std::size_t i = 0; i < entry_size; ++i) {
    offset = ui::put_cell(p.kit, list.current_name[i], offset);
  }
  ui::put_cell(p.kit, marker::plain, offset);
  ++list.shown_count;
  ++list.list_next;
  list.list_not_empty = true;
  list.last_slot = {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)};

  const std::string name = current_name_text(list);
  platform::Dos& dos = p.machine.dos();
  std::uint8_t attr = 0;
  if (dos.get_attributes(name, attr) == platform::dos_error::none &&
      attr == platform::dos_attr::directory) {
    cell(p, row, col + 12) = {marker::directory, p.settings.attr_highlight};
    paint_cells(p, row, col, 12, p.settings.attr_highlight);
    return;
  }
  platform::DosHandle handle = 0;
  if (dos.open(name, platform::OpenMode::read, handle) != platform::dos_error::none) return;
  platform::DosStamp stamp;
  if (dos.get_file_stamp(handle, stamp) == platform::dos_error::none && stamp.date == today) {
    cell(p, row, col + 12) = {marker::today, p.settings.attr_today};
    paint_cells(p, row, col, 12, p.settings.attr_today);
  }
  dos.close(handle);
}

// Slots from the cursor down the columns until the list ends or the page is full.
void show_page(Program& p) {
  FileList& list = p.file_list;
  ui::ScreenState& s = p.kit.screen;
  s.cursor_row = slot_top_row;
  s.cursor_col = first_slot_col;
  list.page_full = false;
  const std::uint16_t today = packed_today(p);
  ui::mouse_hide(p.kit);
  while (list.shown_count <= list.list_count() && list.list_next < list.list_count() &&
         !list.page_full) {
    show_entry(p, list.entries[list.list_next], today);
    if (s.cursor_row < slot_bottom_row) {
      ++s.cursor_row;
    } else if (s.cursor_col + slot_step >= 75) {
      list.page_full = true;
    } else {
      s.cursor_row = slot_top_row;
      s.cursor_col = static_cast<std::uint8_t>(s.cursor_col + slot_step);
    }
  }
  ui::mouse_show(p.kit);
  clear_sort_box(p);
  list.skip_sort_message = false;
  ui::flush_keys(p.kit);
}

// The cursor movements without painting; they call each other.
void step_right(Program& p);

void step_down(Program& p) {
  const SlotPosition from = cursor_slot(p);
  if (from.row + 1 > slot_bottom_row) {
    if (from.col == last_slot_col) return;
    p.kit.screen.cursor_row = slot_top_row;
    step_right(p);
    return;
  }
  if (!slot_empty(p, from.row + 1, from.col)) ++p.kit.screen.cursor_row;
}

void step_right(Program& p) {
  const SlotPosition from = cursor_slot(p);
  SlotPosition to = from;
  if (from.col == last_slot_col) {
    to = {static_cast<std::uint8_t>(from.row + 1), first_slot_col};
  } else {
    to.col = static_cast<std::uint8_t>(from.col + slot_step);
  }
  if (to.row > slot_bottom_row) return;
  if (slot_empty(p, to.row, to.col)) {
    set_cursor_slot(p, {to.row, first_slot_col});
    step_down(p);
    return;
  }
  set_cursor_slot(p, to);
}

void step_left(Program& p) {
  const SlotPosition from = cursor_slot(p);
  SlotPosition at = from;
  for (;;) {
    if (at.col == first_slot_col) {
      if (at.row - 1 < slot_top_row) {
        set_cursor_slot(p, from);
        return;
      }
      at = {static_cast<std::uint8_t>(at.row - 1), last_slot_col};
    } else {
      at.col = static_cast<std::uint8_t>(at.col - slot_step);
    }
    if (at.col == first_slot_col || !slot_empty(p, at.row, at.col)) break;
  }
  set_cursor_slot(p, at);
}

void step_up(Program& p) {
  ui::ScreenState& s = p.kit.screen;
  if (s.cursor_row > slot_top_row) {
    --s.cursor_row;
  } else if (s.cursor_col != first_slot_col) {
    s.cursor_row = slot_bottom_row;
    step_left(p);
  }
}

template <typename Step>
void move_with_bar(Program& p, Step step) {
  ui::mouse_hide(p.kit);
  paint_slot_state(p);
  step(p);
  draw_cursor_bar(p, p.settings.attr_cursor);
  ui::set_cursor(p.kit);
  ui::mouse_show(p.kit);
}

}  // namespace

std::string current_name_text(const FileList& list) {
  std::string name;
  for (std::uint8_t byte : list.current_name) {
    if (byte == 0) break;
    name += static_cast<char>(byte);
  }
  return name;
}

FileEntry make_entry(const std::string& name) {
  FileEntry entry;
  entry.fill(' ');
  const std::size_t length = std::min(name.size(), entry_size);
  std::copy_n(name.begin(), length, entry.begin());
  if (length < entry_size) entry[length] = 0x00;
  return entry;
}

void sort_entries(std::vector<FileEntry>::iterator first, std::vector<FileEntry>::iterator last,
                  SortKey key, bool extension_keys) {
  const auto key_of = [&](const FileEntry& entry) {
    const std::size_t offset =
        std::min(extension_keys ? extension_offset(entry) : key.offset, entry_size);
    const std::size_t length = std::min(key.length, entry_size - offset);
    return std::make_pair(entry.begin() + offset, entry.begin() + offset + length);
  };
  std::stable_sort(first, last, [&](const FileEntry& a, const FileEntry& b) {
    const auto [a_first, a_last] = key_of(a);
    const auto [b_first, b_last] = key_of(b);
    return std::lexicographical_compare(a_first, a_last, b_first, b_last);
  });
}

bool scan_directory(Program& p) {
  FileList& list = p.file_list;
  SettingsRecord& settings = p.settings;
  const std::uint16_t kept_length = settings.sort_key_length;
  const std::uint16_t kept_offset = settings.sort_key_offset;
  settings.sort_key_length = 8;
  settings.sort_key_offset = 0;
  list.entries.clear();
  list.directory_count = 0;
  list.list_next = 0;
  list.last_slot = {};
  show_free_space(p);
  list.shown_count = 1;
  list.page_full = false;

  std::vector<FileEntry> files;
  const std::string mask = pattern_text(settings);
  const bool searched = search_directory(p, list.mask_unusable ? "*.*" : mask, files);
  list.directory_count = list.entries.size();
  if (!list.entries.empty()) list.list_not_empty = true;
  sort_list(p, SortRun::directories);
  settings.sort_key_length = kept_length;
  settings.sort_key_offset = kept_offset;
  if (searched) {
    list.last_scan_failed = false;
    list.entries.insert(list.entries.end(), files.begin(), files.end());
    if (!files.empty()) list.list_not_empty = true;
    return true;
  }

  ui::beep(p.kit, ui::beep_warning);
  if (list.last_scan_failed) {
    // Not even the start directory (or the root) can be listed: nothing to show, but the user
    // keeps the menus to go elsewhere or quit.
    list.last_scan_failed = false;
    list.entries.clear();
    list.directory_count = 0;
    return true;
  }
  list.last_scan_failed = true;
  recover_from_failed_scan(p);
  if (!list.mask_unusable && !pattern_searchable(p, mask)) list.mask_unusable = true;
  p.shell.rescan_request = true;
  return false;
}

void sort_list(Program& p, SortRun run) {
  FileList& list = p.file_list;
  const SettingsRecord& settings = p.settings;
  if (!list.skip_sort_message) show_sort_box(p, sort_message_text(settings));
  if (settings.sort_mode == 2) return;
  const auto first = list.entries.begin() +
                     static_cast<std::ptrdiff_t>(run == SortRun::files ? list.directory_count : 0);
  const auto last = run == SortRun::files
                        ? list.entries.end()
                        : list.entries.begin() + static_cast<std::ptrdiff_t>(list.directory_count);
  if (last - first < 2) return;
  sort_entries(first, last, {settings.sort_key_offset, settings.sort_key_length},
               settings.sort_mode == 1 && run == SortRun::files);
}

void next_sort_mode(Program& p) {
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

void sort_message_for_mode(SettingsRecord& settings) {
  if (settings.sort_mode > 2) settings.sort_mode = 0;
  settings.sort_message = settings.sort_mode;
}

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

void show_first_page(Program& p) {
  p.file_list.list_next = 0;
  p.file_list.shown_count = 1;
  show_page(p);
}

void show_next_page(Program& p) {
  FileList& list = p.file_list;
  if (list.shown_count < 113) return;
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 1, 0, 23, 79);
  ui::clear_window(p.kit);
  ui::set_window(s, 0, 0, 2, 79);
  ui::draw_frame(p.kit);
  draw_title_line(p);
  if (list.list_count() + 1 <= list.shown_count) {
    list.list_next = 0;
    list.shown_count = 1;
    list.list_not_empty = false;
    list.first_page = true;
  } else {
    list.first_page = false;
  }
  show_page(p);
  s.cursor_row = slot_top_row;
  s.cursor_col = first_slot_col;
  ui::put_text_at(p.kit, 4, 1, "[~Page Dn~]", p.settings.attr_mark);
  s.cursor_row = slot_top_row;
  s.cursor_col = first_slot_col;
  ui::set_cursor(p.kit);
}

void show_page_with(Program& p, const std::string& host_name) {
  FileList& list = p.file_list;
  platform::Dos& dos = p.machine.dos();
  std::string shown =
      dos.short_name_of(dos.host_directory(dos.current_drive()), host_name).substr(0, 12);
  // Not listed (the mask leaves it out): the first page stays.
  if (std::find(list.entries.begin(), list.entries.end(), make_entry(shown)) ==
      list.entries.end()) {
    return;
  }
  shown.resize(12, '\0');
  const std::size_t pages = list.list_count() / slots_per_page + 1;
  for (std::size_t page = 0; page < pages; ++page) {
    for (int row = slot_top_row; row <= slot_bottom_row; ++row) {
      for (int col = first_slot_col; col <= last_slot_col; col += slot_step) {
        bool same = true;
        for (int i = 0; i < 12 && same; ++i) {
          const std::uint8_t ch = cell(p, row, col + i).ch;
          same = (ch == ' ' ? 0 : ch) == static_cast<std::uint8_t>(shown[i]);
        }
        if (!same) continue;
        p.kit.screen.cursor_row = static_cast<std::uint8_t>(row);
        p.kit.screen.cursor_col = static_cast<std::uint8_t>(col);
        return;
      }
    }
    if (!list.page_full) return;
    show_next_page(p);
  }
}

void read_screen_name(Program& p) {
  FileList& list = p.file_list;
  const ui::ScreenState& s = p.kit.screen;
  ui::mouse_hide(p.kit);
  for (int i = 0; i < 12; ++i) {
    const std::uint8_t ch = cell(p, s.cursor_row, s.cursor_col + i).ch;
    list.current_name[static_cast<std::size_t>(i)] = ch == ' ' ? 0x00 : ch;
  }
  list.current_name[12] = 0x00;
  ui::mouse_show(p.kit);
}

void draw_cursor_bar(Program& p, std::uint8_t attr) {
  FileList& list = p.file_list;
  const SettingsRecord& settings = p.settings;
  const int row = p.kit.screen.cursor_row;
  const int col = p.kit.screen.cursor_col;
  list.copies_index = copies_position(row, col);
  const std::uint8_t m = slot_marker(p, row, col);
  std::uint8_t colour = attr;
  if (attr != settings.attr_cursor) {
    switch (m) {
      case marker::tagged:
      case marker::today_tagged:
        colour = settings.attr_mark;
        break;
      case marker::today:
        colour = settings.attr_today;
        break;
      case marker::directory:
        colour = settings.attr_highlight;
        break;
      case marker::deleted:
        colour = deleted_attr;
        break;
      default:
        break;
    }
  }
  paint_cells(p, row, col, slot_step, colour);
  list.on_tagged = marker::is_tag(m);
}

void paint_slot_state(Program& p) {
  draw_cursor_bar(p, p.settings.attr_normal);
}

void toggle_tag(Program& p) {
  FileList& list = p.file_list;
  const int row = p.kit.screen.cursor_row;
  const int col = p.kit.screen.cursor_col;
  const std::uint8_t m = slot_marker(p, row, col);
  list.newly_tagged = false;
  if (!slot_empty(p, row, col) && m != marker::directory && m != marker::deleted) {
    std::uint8_t next = marker::tagged;
    switch (m) {
      case marker::tagged:
        next = marker::plain;
        break;
      case marker::today_tagged:
        next = marker::today;
        break;
      case marker::today:
        next = marker::today_tagged;
        break;
      default:
        break;
    }
    cell(p, row, col + 12).ch = next;
    list.newly_tagged = marker::is_tag(next);
  }
  list.copies_table[copies_position(row, col)] = 1;
}

void toggle_all_tags(Program& p) {
  ui::CursorKeeper keep(p.kit);
  ui::mouse_hide(p.kit);
  const SlotPosition kept = cursor_slot(p);
  set_cursor_slot(p, {});
  toggle_tag(p);
  for (int i = 0; i < slots_per_page; ++i) {
    if (cursor_slot(p) == p.file_list.last_slot) break;
    move_down(p);
    toggle_tag(p);
  }
  paint_slot_state(p);
  set_cursor_slot(p, kept);
  draw_cursor_bar(p, p.settings.attr_cursor);
  ui::mouse_show(p.kit);
}

bool next_tagged(Program& p) {
  for (;;) {
    const SlotPosition at = cursor_slot(p);
    if (marker::is_tag(slot_marker(p, at.row, at.col))) {
      read_screen_name(p);
      return true;
    }
    paint_slot_state(p);
    if (at == p.file_list.last_slot) return false;
    move_down(p);
    const SlotPosition reached = cursor_slot(p);
    // A move that cannot go on ends the walk too.
    if (reached == at || slot_empty(p, reached.row, reached.col)) return false;
  }
}

void move_right(Program& p) {
  move_with_bar(p, step_right);
}

void move_left(Program& p) {
  move_with_bar(p, step_left);
}

void move_down(Program& p) {
  move_with_bar(p, step_down);
}

void move_up(Program& p) {
  move_with_bar(p, step_up);
}

void move_home(Program& p) {
  move_with_bar(p, [](Program& q) { set_cursor_slot(q, {}); });
}

void move_end(Program& p) {
  move_with_bar(p, [](Program& q) { set_cursor_slot(q, q.file_list.last_slot); });
}

void repaint_list(Program& p) {
  ui::CursorKeeper keep(p.kit);
  ui::mouse_hide(p.kit);
  for (int row = slot_top_row; row <= 24; ++row) {
    paint_cells(p, row, 0, platform::screen_cols, p.settings.attr_normal);
  }
  for (int row = slot_top_row; row <= slot_bottom_row; ++row) {
    for (int col = first_slot_col; col <= last_slot_col; col += slot_step) {
      set_cursor_slot(p, {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)});
      paint_slot_state(p);
    }
  }
  ui::mouse_show(p.kit);
}

EntryKind entry_kind(Program& p) {
  read_screen_name(p);
  const std::string name = current_name_text(p.file_list);
  std::uint8_t attr = 0;
  if (name.empty() || p.machine.dos().get_attributes(name, attr) != platform::dos_error::none) {
    return EntryKind::not_found;
  }
  return attr == platform::dos_attr::directory ? EntryKind::directory : EntryKind::file;
}

std::string entry_dir_path(Program& p) {
  read_screen_name(p);
  return dir_path_for(current_name_text(p.file_list), get_current_dir(p));
}

std::string dir_path_for(const std::string& name, const std::string& current_dir) {
  if (name == ".") return "\\.";
  const std::string current = "\\" + current_dir;
  if (name == "..") {
    const std::size_t cut = current.rfind('\\');
    return cut == 0 ? "\\" : current.substr(0, cut);
  }
  return current_dir.empty() ? current + name : current + "\\" + name;
}

std::size_t copies_position(int row, int col) {
  const int position = (row - slot_top_row) * 6 + (col + 1) / slot_step;
  return static_cast<std::size_t>(std::clamp(position, 0, slots_per_page - 1));
}

std::uint8_t& copies_slot(Program& p) {
  return p.file_list
      .copies_table[copies_position(p.kit.screen.cursor_row, p.kit.screen.cursor_col)];
}

std::uint8_t slot_marker(const Program& p, int row, int col) {
  return cell(p, row, col + 12).ch;
}

bool slot_empty(const Program& p, int row, int col) {
  return cell(p, row, col).ch <= 0x20;
}

}  // namespace lorvane::browser
