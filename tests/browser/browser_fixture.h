#pragma once
// A fresh program on a fresh test machine, with the file screen rebuilt the way the main loop
// does it, and small readers for slots.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "platform/test_machine/test_machine.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::browser {

// Today on the test machine; files written by a test carry the real date, so they are not.
inline constexpr platform::DosDate test_today{1999, 3, 15, 1};

inline platform::TestMachineOptions machine_options(std::string drive_letters = "CD") {
  platform::TestMachineOptions options;
  options.date = test_today;
  options.drive_letters = std::move(drive_letters);
  return options;
}

class BrowserTest : public ::testing::Test {
 protected:
  explicit BrowserTest(platform::TestMachineOptions options = machine_options())
      : machine(std::move(options)), p(machine) {
    ui::detect_video(p.kit);
    ui::mouse_reset(p.kit);
    ui::mouse_set_pointer(p.kit);
    p.machine.mouse().set_x_limits(0, 639);
    p.machine.mouse().set_y_limits(0, 199);
    get_current_drive(p);
    p.run.start_drive = p.drives.current_drive;
    select_drive(p, p.run.start_drive);
    p.run.start_directory = get_current_dir(p);
  }

  // The whole file screen, as the main loop's rebuild draws it.
  void rebuild() {
    p.run.rescan_request = false;
    p.run.menu_attr = p.settings.attr_mark;
    ui::ScreenState& s = p.kit.screen;
    s.text_attr = p.settings.attr_normal;
    ui::set_window(s, 0, 0, 24, 79);
    ui::clear_window(p.kit);
    ui::set_window(s, 0, 0, 2, 79);
    ui::draw_frame(p.kit);
    ASSERT_TRUE(scan_directory(p));
    sort_list(p, SortRun::files);
    show_first_page(p);
    select_slot(p, {});
    draw_cursor_bar(p, p.settings.attr_cursor);
    draw_menu_and_status(p);
    draw_title_line(p);
  }

  void make_dir(char drive, const std::string& relative) {
    std::filesystem::create_directories(std::filesystem::path(machine.drive_root(drive)) /
                                        relative);
  }

  // Files F001.TXT, F002.TXT... in `dir` ("" for the drive root).
  void make_files(int count, const std::string& dir = "") {
    for (int i = 1; i <= count; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "F%03d.TXT", i);
      machine.write_file('C', dir.empty() ? name : dir + "/" + name, "x");
    }
  }

  // The name shown in the slot at (row, col), without its padding.
  std::string name_at(int row, int col) const {
    std::string name = machine.text(row, col, 12);
    while (!name.empty() && (name.back() == '\0' || name.back() == ' ')) name.pop_back();
    return name;
  }
  std::uint8_t marker_at(int row, int col) const { return machine.ch(row, col + 12); }

  // The list's cursor onto the slot at (row, col).
  void put_cursor(int row, int col) {
    select_slot(p, {static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(col)});
  }
  std::pair<int, int> cursor() const { return {p.kit.screen.cursor_row, p.kit.screen.cursor_col}; }

  // Runs the file screen on the script given so far, opening other screens as the shell does.
  std::uint8_t run_file_screen() { return file_screen(p, opener()); }
  Opener opener() {
    return [this](Open what) { shell::open_from_file_screen(p, what); };
  }

  platform::TestMachine machine;
  Program p;
};

}  // namespace lorvane::browser
