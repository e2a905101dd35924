// Directory listings into the file list: entries of any name (any bytes), directory or file, with
// file times from the far past to the far future, found under any search mask, sorted under any
// sort mode and key, shown in the slot grid page by page, and walked with a script of the file
// screen's keys and clicks. Never a crash or a hang; every entry of a real directory shows as a
// unique printable 8.3 name, directories first; the sort keeps every entry; each page shows the
// next entries of the list in order.
//
// Input: byte 0 chooses a real directory (even) or a list made in memory (odd), then the sort
// mode, key length and offset, the mask's length and bytes, the script's length and the script
// (fuzz_support.h). For a real directory the rest is entries, each a kind byte (bit 0 directory,
// bits 1-3 the file time) and a name ended by a zero byte; for a list in memory it is the count
// of entries (a word), how many are directories, and the bytes the 12-byte entries are cut from.

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "fuzz_support.h"
#include "platform/dos/short_names.h"
#include "platform/test_machine/test_machine.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace {

using namespace lorvane;
using fuzz::check;

constexpr std::size_t most_steps = 32;
constexpr std::size_t most_real_entries = 48;
constexpr std::size_t most_name_bytes = 80;
constexpr std::size_t most_memory_entries = 3000;
constexpr int most_pages = 4;

// File times around the ends of every range that holds them: the DOS years, 32-bit seconds,
// before 1970, and "today" on the test machine (its clock runs in local time).
constexpr std::int64_t file_times[8] = {0,          -1,         315532800,   4354819199,
                                        2147483647, 2147483648, -2208988800, 1797156000};

void set_file_time(const std::filesystem::path& path, std::int64_t seconds) {
  const auto when =
      std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(seconds)));
  std::error_code ignored;
  std::filesystem::last_write_time(path, when, ignored);
}

// The file screen as the main loop's rebuild draws it; false when the scan failed.
bool rebuild(Program& p) {
  p.run.rescan_request = false;
  p.run.menu_attr = p.settings.attr_mark;
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 0, 0, 24, 79);
  ui::clear_window(p.kit);
  ui::set_window(s, 0, 0, 2, 79);
  ui::draw_frame(p.kit);
  if (!browser::scan_directory(p)) return false;
  browser::sort_list(p, browser::SortRun::files);
  browser::show_first_page(p);
  browser::draw_cursor_bar(p, p.settings.attr_cursor);
  browser::draw_menu_and_status(p);
  browser::draw_title_line(p);
  return true;
}

// Slots in the order a page fills them: down each column, then the next column.
template <typename Visit>
void for_each_slot(Visit visit) {
  int index = 0;
  for (int col = browser::first_slot_col; col <= browser::last_slot_col;
       col += browser::slot_step) {
    for (int row = browser::slot_top_row; row <= browser::slot_bottom_row; ++row) {
      visit(index++, row, col);
    }
  }
}

std::string slot_name(const platform::TestMachine& machine, int row, int col) {
  std::string name = machine.text(row, col, 12);
  return name.substr(0, name.find_first_of(std::string(" \0", 2)));
}

bool slot_empty(const platform::TestMachine& machine, int row, int col) {
  return machine.ch(row, col) <= 0x20;
}

void check_real_page(const Program& p, const platform::TestMachine& machine) {
  std::set<std::string> seen;
  bool files_began = false;
  std::size_t shown = 0;
  for_each_slot([&](int, int row, int col) {
    if (slot_empty(machine, row, col)) return;
    ++shown;
    const std::string name = slot_name(machine, row, col);
    check(name == "." || name == ".." || platform::is_valid_short_name(name),
          "a printable 8.3 name");
    check(seen.insert(name).second, "every name once");
    const bool directory = machine.ch(row, col + 12) == browser::marker::directory;
    check(!(directory && files_began), "directories first");
    files_began = files_began || !directory;
  });
  check(shown == std::min<std::size_t>(p.file_list.size(), browser::slots_per_page),
        "a page shows the list");
}

// The entry as its slot shows it: each blank or control byte a zero, zeros after the name.
std::array<std::uint8_t, 12> as_shown(const model::FileEntry& entry) {
  std::array<std::uint8_t, 12> shown{};
  for (std::size_t i = 0; i < shown.size() && i < entry.short_name.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(entry.short_name[i]);
    shown[i] = byte <= 0x20 ? 0 : byte;
  }
  return shown;
}

void check_memory_page(const Program& p, const platform::TestMachine& machine, std::size_t first) {
  const auto& entries = p.file_list.entries;
  for_each_slot([&](int index, int row, int col) {
    const std::size_t at = first + static_cast<std::size_t>(index);
    if (at >= entries.size()) {
      check(slot_empty(machine, row, col), "nothing after the last entry");
      return;
    }
    const auto shown = as_shown(entries[at]);
    for (std::size_t i = 0; i < shown.size(); ++i) {
      check(machine.ch(row, col + static_cast<int>(i)) == shown[i], "the entry in its slot");
    }
  });
}

std::vector<std::string> names_of(std::vector<model::FileEntry>::const_iterator first,
                                  std::vector<model::FileEntry>::const_iterator last) {
  std::vector<std::string> names;
  for (auto it = first; it != last; ++it) names.push_back(it->short_name);
  std::sort(names.begin(), names.end());
  return names;
}

void walk(Program& p) {
  for (int i = 0; i < 8; ++i) {
    p.run.rescan_request = false;
    p.run.refresh_request = false;
    browser::file_screen(p, [&p](browser::Open what) { shell::open_from_file_screen(p, what); });
    if ((p.run.rescan_request || p.run.refresh_request) && !rebuild(p)) return;
  }
}

void real_directory(platform::TestMachine& machine, Program& p, fuzz::Input& in) {
  namespace fs = std::filesystem;
  const fs::path root = machine.drive_root('C');
  std::size_t made = 0;
  while (in.left() > 0 && made < most_real_entries) {
    const std::uint8_t kind = in.byte();
    std::string name;
    for (std::uint8_t b = in.byte(); b != 0 && in.left() > 0; b = in.byte()) {
      if (name.size() < most_name_bytes) name += static_cast<char>(b);
    }
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
      continue;
    }
    std::error_code error;
    const fs::path path = root / name;
    if (kind & 1) {
      fs::create_directory(path, error);
    } else {
      machine.write_file('C', name, name);
    }
    set_file_time(path, file_times[(kind >> 1) & 7]);
    ++made;
  }
  if (!fuzz::run_script([&] {
        if (rebuild(p)) check_real_page(p, machine);
      })) {
    return;
  }
  check(p.file_list.size() <= made, "only what the directory holds");
  fuzz::run_script([&] { walk(p); });
}

void memory_list(platform::TestMachine& machine, Program& p, fuzz::Input& in) {
  const std::size_t count = in.word() % (most_memory_entries + 1);
  const std::size_t directories = count == 0 ? 0 : in.word() % (count + 1);
  const auto bytes = in.rest();
  auto& list = p.file_list;
  list.entries.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t j = 0; j < 12; ++j) {
      // The same bytes cut at other places, so that few bytes still give many entries.
      list.entries[i].short_name +=
          static_cast<char>(bytes.empty() ? static_cast<std::uint8_t>('A' + i % 26)
                                          : bytes[(i * 7 + j) % bytes.size()]);
    }
  }
  list.directory_count = directories;
  const auto before = list.entries;
  p.run.menu_attr = p.settings.attr_mark;
  if (!fuzz::run_script([&] {
        browser::sort_list(p, browser::SortRun::directories);
        browser::sort_list(p, browser::SortRun::files);
      })) {
    return;
  }
  const auto split = static_cast<std::ptrdiff_t>(directories);
  const auto& after = list.entries;
  check(names_of(before.begin(), before.begin() + split) ==
                names_of(after.begin(), after.begin() + split) &&
            names_of(before.begin() + split, before.end()) ==
                names_of(after.begin() + split, after.end()),
        "the sort keeps every entry");

  if (!fuzz::run_script([&] {
        ui::clear_screen(p.kit);
        browser::show_first_page(p);
        check_memory_page(p, machine, 0);
        std::size_t first = 0;
        for (int page = 1; page < most_pages && list.page_full(); ++page) {
          browser::show_next_page(p);
          first = p.file_screen_state.first_page ? 0 : first + browser::slots_per_page;
          check_memory_page(p, machine, first);
        }
        browser::show_first_page(p);
        browser::draw_menu_and_status(p);
      })) {
    return;
  }
  // Walking the grid may start a scan of the real, empty directory: the list then follows it.
  fuzz::run_script([&] { walk(p); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const bool in_memory = in.byte() & 1;
  fuzz::FuzzMachine machine(fuzz::machine_options(true, true));
  Program p(machine);
  SettingsRecord& s = p.settings;
  s.sort_mode = in.byte();
  s.sort_key_length = in.word();
  s.sort_key_offset = in.word();
  s.file_mask.fill(0);
  const auto mask = in.take(in.byte() % (s.file_mask.size() + 1));
  std::copy(mask.begin(), mask.end(), s.file_mask.begin());
  if (mask.empty()) s.file_mask[0] = '*';
  fuzz::script_steps(machine, in.take(in.byte()), most_steps);

  ui::detect_video(p.kit);
  ui::mouse_reset(p.kit);
  ui::mouse_set_pointer(p.kit);
  browser::get_current_drive(p);
  p.run.start_drive = p.drives.current_drive;
  browser::select_drive(p, p.run.start_drive);
  p.run.start_directory = browser::get_current_dir(p);
  browser::sort_message_for_mode(s);

  if (in_memory) {
    memory_list(machine, p, in);
  } else {
    real_directory(machine, p, in);
  }
  return 0;
}
