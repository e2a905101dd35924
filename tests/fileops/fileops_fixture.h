#pragma once
// A fresh program on a fresh test machine (drives C: and D: on temporary directories) with the
// file screen drawn as the main loop draws it, and helpers to tag entries and read slots.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "fileops/file_ops.h"
#include "platform/test_machine/test_machine.h"
#include "shell/program.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::fileops {

inline platform::TestMachineOptions fileops_options(std::map<char, std::uint64_t> limits = {}) {
  platform::TestMachineOptions options;
  options.date = {1999, 3, 15, 1};  // files written by a test are not "today"
  options.byte_limits = std::move(limits);
  return options;
}

// A DOS date and time far from today, to tell a kept stamp from a fresh one.
inline constexpr platform::DosDate old_date{1990, 5, 6, 0};
inline constexpr platform::DosTime old_time{10, 20, 30, 0};

// Every cell of the screen, to see that a window left it as it was.
inline std::vector<platform::Cell> screen_cells(const platform::TestMachine& machine) {
  std::vector<platform::Cell> all;
  for (int row = 0; row < platform::screen_rows; ++row) {
    for (int col = 0; col < platform::screen_cols; ++col)
      all.push_back(machine.video().at(row, col));
  }
  return all;
}

class FileOpsTest : public ::testing::Test {
 protected:
  explicit FileOpsTest(platform::TestMachineOptions options = fileops_options())
      : machine(std::move(options)), p(machine) {
    ui::detect_video(p.kit);
    ui::mouse_reset(p.kit);
    ui::mouse_set_pointer(p.kit);
    ui::mouse_limits_list(p.kit);
    browser::get_current_drive(p);
    p.run.start_drive = p.drives.current_drive;
    browser::select_drive(p, p.run.start_drive);
  }

  // The file screen of the current directory, the bar on the first slot.
  void rebuild() {
    ui::ScreenState& s = p.kit.screen;
    p.run.rescan_request = false;
    p.run.menu_attr = p.settings.attr_mark;
    s.text_attr = p.settings.attr_normal;
    ui::set_window(s, 0, 0, 24, 79);
    ui::clear_window(p.kit);
    ui::set_window(s, 0, 0, 2, 79);
    ui::draw_frame(p.kit);
    ASSERT_TRUE(browser::scan_directory(p));
    browser::sort_list(p, browser::SortRun::files);
    browser::show_first_page(p);
    put_cursor(browser::slot_top_row, browser::first_slot_col);
    browser::draw_cursor_bar(p, p.settings.attr_cursor);
    browser::draw_menu_and_status(p);
    browser::draw_title_line(p);
  }

  // Changes to a directory of the current drive and shows it.
  void enter(const std::string& dos_path) {
    ASSERT_EQ(machine.dos().change_directory(dos_path), platform::dos_error::none);
    rebuild();
  }

  void make_dir(char drive, const std::string& relative) {
    std::filesystem::create_directories(path_of(drive, relative));
  }
  std::filesystem::path path_of(char drive, const std::string& relative) const {
    return std::filesystem::path(machine.drive_root(drive)) / relative;
  }
  void make_read_only(char drive, const std::string& relative) {
    ASSERT_EQ(::chmod(path_of(drive, relative).c_str(), 0444), 0);
  }
  bool writable(char drive, const std::string& relative) const {
    struct stat st {};
    return ::stat(path_of(drive, relative).c_str(), &st) == 0 && (st.st_mode & 0222) != 0;
  }
  // The DOS date and time of a file.
  platform::DosStamp stamp_of(const std::string& dos_path) {
    platform::FindData found;
    EXPECT_EQ(machine.dos().find_first(dos_path, 0, found), platform::dos_error::none) << dos_path;
    return found.stamp;
  }
  static platform::DosStamp old_stamp() {
    return {platform::pack_dos_date(old_date), platform::pack_dos_time(old_time)};
  }

  bool fs_exists(const std::string& name) const { return machine.file_exists('C', name); }
  std::pair<int, int> cursor() const { return {p.kit.screen.cursor_row, p.kit.screen.cursor_col}; }

  // The list's cursor onto the slot at (row, col).
  void put_cursor(int row, int col) {
    browser::select_slot(p, {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)});
  }
  // The slot showing `name`; fails the test when there is none.
  std::pair<int, int> slot_of(const std::string& name) const {
    for (int col = browser::first_slot_col; col <= browser::last_slot_col;
         col += browser::slot_step) {
      for (int row = browser::slot_top_row; row <= browser::slot_bottom_row; ++row) {
        if (name_at(row, col) == name) return {row, col};
      }
    }
    ADD_FAILURE() << name << " is not on the page\n" << machine.screen_dump();
    return {browser::slot_top_row, browser::first_slot_col};
  }
  std::string name_at(int row, int col) const {
    std::string name = machine.text(row, col, 12);
    while (!name.empty() && (name.back() == '\0' || name.back() == ' ')) name.pop_back();
    return name;
  }
  std::uint8_t marker_of(const std::string& name) const {
    const auto [row, col] = slot_of(name);
    return machine.ch(row, col + 12);
  }
  bool tagged(const std::string& name) const {
    const std::uint8_t m = marker_of(name);
    return m == browser::marker::tagged || m == browser::marker::today_tagged;
  }
  // Tags the entries and leaves the bar on the first slot.
  void tag(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      const auto [row, col] = slot_of(name);
      put_cursor(row, col);
      browser::toggle_tag(p);
      browser::paint_slot_state(p);
    }
    put_cursor(browser::slot_top_row, browser::first_slot_col);
    browser::draw_cursor_bar(p, p.settings.attr_cursor);
  }
  // Puts the bar on the entry, as the file screen leaves it before a command.
  void point_at(const std::string& name) {
    browser::paint_slot_state(p);
    const auto [row, col] = slot_of(name);
    put_cursor(row, col);
    browser::draw_cursor_bar(p, p.settings.attr_cursor);
  }

  // Copy (or move) of the tagged files with the destination typed and Enter, and the keys that
  // follow; then what the main loop does afterwards.
  void copy_to(const std::string& typed, bool move = false,
               const std::vector<std::string>& keys = {}) {
    machine.type(typed);
    machine.press("Enter");
    for (const std::string& key : keys) machine.press(key);
    run_copy(move);
  }
  void run_copy(bool move) {
    p.file_ops.move_mode = move;
    copy_tagged(p);
  }

  std::vector<platform::Cell> cells() const { return screen_cells(machine); }

  std::vector<platform::BeepKind> beeps() const { return machine.beeps(); }
  static constexpr platform::BeepKind warning = platform::BeepKind::warning;
  static constexpr platform::BeepKind normal = platform::BeepKind::normal;

  platform::TestMachine machine;
  Program p;
};

}  // namespace lorvane::fileops
