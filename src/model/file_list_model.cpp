/*
 * Holds the directory listing in its sorted order and the grid page shown over it, and moves the
 * cursor over that page. sort_entries orders entries by a key cut from each name padded as the
 * directory search fills it. show_page picks the page and clears per-page marks. The cursor
 * methods work on row and column, which come from the slot as slot % 19 and slot / 19, and fall
 * back to one another (down into right, right into down, up into left) at edges and empty slots.
 */
#include "model/file_list_model.h"

#include <algorithm>
#include <array>

namespace lorvane::model {

namespace {

constexpr std::size_t name_size = 12;
using SearchName = std::array<std::uint8_t, name_size>;

// The name as the directory search fills it in: the name, 0x00, spaces.
SearchName search_name(const std::string& name) {
  // "A.TXT" becomes A . T X T, then 0x00, then six spaces. A name of 12 bytes or more is cut to 12
  // and gets no 0x00.
  SearchName bytes;
  bytes.fill(' ');
  const std::size_t length = std::min(name.size(), name_size);
  std::copy_n(name.begin(), length, bytes.begin());
  if (length < name_size) bytes[length] = 0x00;
  return bytes;
}

std::size_t extension_offset(const SearchName& name) {
  const auto dot = std::find(name.begin(), name.end(), '.');
  // Gives the offset just past the first dot, so "AB.C" gives 3; a name with no dot gives 9.
  return dot == name.end() ? 9 : static_cast<std::size_t>(dot - name.begin()) + 1;
}

}  // namespace

Mark mark_of(const FileEntry* entry) {
  if (entry == nullptr) return Mark::empty;
  // A deleted mark outranks directory, and directory outranks the tags.
  if (entry->deleted) return Mark::deleted;
  if (entry->directory()) return Mark::directory;
  if (entry->tagged) return entry->today ? Mark::today_tagged : Mark::tagged;
  return entry->today ? Mark::today : Mark::plain;
}

// Entries are moved into records that carry their padded names, sorted stably and moved back in
// their new order.
void sort_entries(std::vector<FileEntry>::iterator first, std::vector<FileEntry>::iterator last,
                  SortKey key, bool extension_keys) {
  struct Keyed {
    SearchName name;
    std::size_t offset;
    std::size_t length;
    FileEntry entry;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(static_cast<std::size_t>(last - first));
  for (auto it = first; it != last; ++it) {
    const SearchName name = search_name(it->short_name);
    // Offset and length are both clamped to the 12 bytes: offset 10 with length 5 compares only
    // bytes 10 and 11.
    const std::size_t offset =
        std::min(extension_keys ? extension_offset(name) : key.offset, name_size);
    keyed.push_back({name, offset, std::min(key.length, name_size - offset), std::move(*it)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    const auto a_first = a.name.begin() + static_cast<std::ptrdiff_t>(a.offset);
    const auto b_first = b.name.begin() + static_cast<std::ptrdiff_t>(b.offset);
    // Bytes compare unsigned, so the 0x00 after a short name puts "AB" before "ABC".
    return std::lexicographical_compare(a_first, a_first + static_cast<std::ptrdiff_t>(a.length),
                                        b_first, b_first + static_cast<std::ptrdiff_t>(b.length));
  });
  for (Keyed& k : keyed) *first++ = std::move(k.entry);
}

void FileList::reset(std::string dir) {
  directory = std::move(dir);
  entries.clear();
  directory_count = 0;
  page_first = 0;
  page_count = 0;
  cursor = 0;
}

void FileList::show_page(std::size_t first) {
  for (FileEntry& entry : entries) {
    entry.tagged = false;
    entry.deleted = false;
    entry.copies = 1;
  }
  // With 200 entries, show_page(114) shows 86. A first past the end gives an empty page.
  page_first = std::min(first, entries.size());
  page_count = std::min(page_size, entries.size() - page_first);
  cursor = page_first;
}

const FileEntry* FileList::at_slot(std::size_t slot) const {
  return slot < page_count ? &entries[page_first + slot] : nullptr;
}

FileEntry* FileList::at_slot(std::size_t slot) {
  return slot < page_count ? &entries[page_first + slot] : nullptr;
}

std::string FileList::current_name() const {
  const FileEntry* entry = at_cursor();
  return entry != nullptr ? entry->short_name : std::string{};
}

std::string FileList::host_path(const FileEntry& entry) const {
  if (directory.empty() || directory.back() == '/') return directory + entry.host_name;
  return directory + "/" + entry.host_name;
}

bool FileList::filled(std::size_t row, std::size_t column) const {
  // Slots run down the columns, so row 3 of column 2 is slot 2 * 19 + 3 = 41.
  return column * page_rows + row < page_count;
}

void FileList::step_down_from(std::size_t row, std::size_t column) {
  // In the last column the cursor stays put. Otherwise it passes the top of this column to the
  // step right.
  if (row + 1 == page_rows) {
    if (column + 1 == page_columns) return;
    put_cursor(0, column);
    step_right_from(0, column);
    return;
  }
  if (filled(row + 1, column)) put_cursor(row + 1, column);
}

void FileList::step_right_from(std::size_t row, std::size_t column) {
  std::size_t to_row = row;
  std::size_t to_column = column + 1;
  if (to_column == page_columns) {
    ++to_row;
    to_column = 0;
  }
  if (to_row == page_rows) return;
  // With 25 entries, a step right from row 10 of column 0 meets empty slot 29. The cursor then
  // goes to row 10 of column 0 and down to row 11 if that is filled.
  if (!filled(to_row, to_column)) {
    put_cursor(to_row, 0);
    step_down_from(to_row, 0);
    return;
  }
  put_cursor(to_row, to_column);
}

void FileList::step_left_from(std::size_t row, std::size_t column) {
  std::size_t at_row = row;
  std::size_t at_column = column;
  for (;;) {
    if (at_column == 0) {
      if (at_row == 0) return;
      --at_row;
      at_column = page_columns - 1;
    } else {
      --at_column;
    }
    // Column 0 always ends the walk. A step left from row 0 of column 0 leaves the cursor where it
    // was.
    if (at_column == 0 || filled(at_row, at_column)) break;
  }
  put_cursor(at_row, at_column);
}

void FileList::cursor_down() {
  const std::size_t slot = cursor_slot();
  step_down_from(slot % page_rows, slot / page_rows);
}

void FileList::cursor_up() {
  const std::size_t slot = cursor_slot();
  const std::size_t row = slot % page_rows;
  const std::size_t column = slot / page_rows;
  if (row > 0) {
    put_cursor(row - 1, column);
  } else if (column != 0) {
    put_cursor(page_rows - 1, column);
    step_left_from(page_rows - 1, column);
  }
}

void FileList::cursor_left() {
  const std::size_t slot = cursor_slot();
  step_left_from(slot % page_rows, slot / page_rows);
}

void FileList::cursor_right() {
  const std::size_t slot = cursor_slot();
  step_right_from(slot % page_rows, slot / page_rows);
}

bool FileList::step_to_next_slot() {
  const std::size_t next = cursor_slot() + 1;
  if (next == page_size) return false;
  put_cursor(next);
  return at_cursor() != nullptr;
}

void FileList::toggle_tag() {
  FileEntry* entry = at_cursor();
  if (entry == nullptr) return;
  if (!entry->directory() && !entry->deleted) entry->tagged = !entry->tagged;
  entry->copies = 1;
}

void FileList::toggle_page_tags() {
  // toggle_tag acts on the cursor, so the loop moves the cursor through the slots and puts it back
  // afterwards.
  const std::size_t kept = cursor_slot();
  for (std::size_t slot = 0; slot < page_count; ++slot) {
    put_cursor(slot);
    toggle_tag();
  }
  put_cursor(kept);
}

bool FileList::next_tagged() {
  for (;;) {
    if (is_tag(mark_of(at_cursor()))) return true;
    const std::size_t at = cursor_slot();
    // The walk stops at the last entry, so it never steps onto empty slots or wraps.
    if (at == last_slot()) return false;
    cursor_down();
    // A step that cannot go on ends the walk too.
    if (cursor_slot() == at || at_cursor() == nullptr) return false;
  }
}

std::vector<const FileEntry*> FileList::tagged_on_page() const {
  std::vector<const FileEntry*> tagged;
  for (std::size_t slot = 0; slot < page_count; ++slot) {
    const FileEntry* entry = at_slot(slot);
    if (is_tag(mark_of(entry))) tagged.push_back(entry);
  }
  return tagged;
}

std::uint8_t FileList::copies() const {
  const FileEntry* entry = at_cursor();
  return entry != nullptr ? entry->copies : 1;
}

void FileList::set_copies(std::uint8_t count) {
  if (FileEntry* entry = at_cursor()) entry->copies = count;
}

}  // namespace lorvane::model
