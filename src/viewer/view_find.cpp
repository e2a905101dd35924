// Find in the viewer: the prompt, the scan over the file in large reads, and the line found
// brought to the top of the page with the text highlighted.

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "viewer/context.h"
#include "viewer/text_search.h"
#include "viewer/view_internal.h"

namespace lorvane::viewer {

namespace {

constexpr std::size_t search_block = 1 << 20;
constexpr std::uint8_t longest_text = 60;
constexpr std::uint8_t escape = 0x1B;

enum class Scan { found, not_found, abandoned };

// Keys other than Esc typed during a search are dropped, as long scans drop them.
bool escape_typed(Context& p) {
  while (ui::key_ready(p.kit)) {
    if (platform::key_char(ui::read_key(p.kit)) == escape) return true;
  }
  return false;
}

// The first match at or after `from`, in reads of a megabyte that overlap by the text's length
// less one, so that a match across two reads is found.
Scan scan(Context& p, const TextSearch& search, std::uint64_t from, std::uint64_t& at) {
  ViewerState& v = p.viewer;
  platform::Dos& dos = p.machine.dos();
  const std::uint64_t size = file_size(p);
  std::vector<std::uint8_t> block(search_block);
  bool first = true;
  for (std::uint64_t offset = from; offset + search.size() <= size;) {
    // The first read answers at once; Esc is looked for from the second on.
    if (!first && escape_typed(p)) return Scan::abandoned;
    first = false;
    std::uint64_t position = 0;
    std::size_t got = 0;
    const auto want =
        static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - offset));
    v.handle_pos = nothing_loaded;
    if (dos.seek(v.handle, static_cast<std::int64_t>(offset), platform::SeekOrigin::start,
                 position) != platform::dos_error::none ||
        position != offset ||
        dos.read(v.handle, block.data(), want, got) != platform::dos_error::none) {
      return Scan::not_found;
    }
    v.handle_pos = offset + got;
    if (const auto hit = search.find(std::span(block.data(), got))) {
      at = offset + *hit;
      return Scan::found;
    }
    if (got < want || got < search.size()) return Scan::not_found;
    offset += got - (search.size() - 1);
  }
  return Scan::not_found;
}

// The text to find, or none when the entry was abandoned or left empty.
std::optional<std::string> ask_text(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  const ui::CursorKeeper keep_cursor(kit);
  const std::uint8_t attr = p.settings.attr_highlight;
  s.text_attr = attr;
  ui::set_window(s, 10, 8, 12, 71);
  ui::save_window(kit);
  ui::draw_frame(kit);
  ui::put_text_at(kit, 10, 10, " FIND (Esc: none) ", attr);
  s.cursor_row = 11;
  s.cursor_col = 10;
  ui::set_cursor(kit);
  ui::cursor_show(kit);
  ui::InputRecord record(longest_text);
  ui::input_line(kit, record);
  ui::cursor_hide(kit);
  ui::restore_window(kit);
  if (record.abandoned() || record.count() == 0) return std::nullopt;
  return std::string(record.text());
}

void tell_not_found(Context& p) {
  ui::Kit& kit = p.kit;
  ui::ScreenState& s = kit.screen;
  const std::uint8_t attr = p.settings.attr_highlight;
  s.text_attr = attr;
  ui::set_window(s, 10, 27, 12, 52);
  ui::save_window(kit);
  ui::draw_frame(kit);
  ui::put_text_at(kit, 11, 29, "Text not found.", attr);
  ui::beep(kit, ui::beep_warning);
  if (ui::wait_key(kit) == 0) ui::mouse_wait_release(kit);
  restore_window(kit);
}

}  // namespace

bool find_text(Context& p, bool ask) {
  ViewerState& v = p.viewer;
  // Whatever comes of it, the page is drawn again whole.
  v.window_moved = true;
  if (ask || v.find_text.empty()) {
    const std::optional<std::string> typed = ask_text(p);
    if (!typed) return false;
    v.find_text = *typed;
    v.match_start = v.match_end = 0;
  }
  // From the page's top, or just past the last match while that is still on or below it.
  const std::uint64_t from =
      v.match_end > v.match_start && v.match_start >= v.page_top ? v.match_start + 1 : v.page_top;
  const std::optional<std::string> text = encode_search_text(v.find_text, v.encoding);
  std::uint64_t at = 0;
  const Scan result = text ? scan(p, TextSearch(*text), from, at) : Scan::not_found;
  if (result == Scan::abandoned) return false;
  if (result == Scan::not_found) {
    tell_not_found(p);
    return false;
  }
  v.match_start = at;
  v.match_end = at + text->size();
  v.read_pos = line_start_at(p, at);
  v.at_end = 0;
  return true;
}

}  // namespace lorvane::viewer
