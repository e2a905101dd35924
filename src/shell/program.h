#pragma once
// The program object: the machine and every piece of the program's state, one instance per run.
// Operations of the subsystems take it (or just the records they need).

#include <cstdint>
#include <string>

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "config/config_file.h"
#include "config/text_settings.h"
#include "fileops/file_ops.h"
#include "help/colour_setup.h"
#include "help/help_screens.h"
#include "help/info_screen.h"
#include "model/file_list_model.h"
#include "platform/machine.h"
#include "printmenu/print_menu.h"
#include "settings/settings_screens.h"
#include "ui/kit.h"
#include "ui/settings_record.h"
#include "viewer/viewer_state.h"

namespace lorvane {

namespace shell {

// Codes a pull-down menu leaves in menu_bar_request when the user walks the menu bar.
namespace menu_code {
inline constexpr std::uint8_t none = 0;
inline constexpr std::uint8_t view = 1;
inline constexpr std::uint8_t print = 2;
inline constexpr std::uint8_t file = 3;
inline constexpr std::uint8_t file_from_drive = 4;  // File from the X Drive menu, X Drive from File
inline constexpr std::uint8_t drive = 5;
inline constexpr std::uint8_t dir = 6;
inline constexpr std::uint8_t set = 7;
inline constexpr std::uint8_t help = 8;
inline constexpr std::uint8_t quit = 9;
inline constexpr std::uint8_t view_now = 10;
}  // namespace menu_code

struct ShellState {
  std::uint8_t start_drive = 2;
  std::string start_directory;  // as DOS gives it: no drive, no leading backslash
  std::uint16_t saved_keyboard_flags = 0;
  platform::DosVersion dos_version;
  bool rescan_request = false;
  bool refresh_request = false;
  bool print_range_request = false;
  std::uint8_t menu_bar_request = menu_code::none;
  std::uint8_t quit_answer = 0;
  std::uint8_t menu_attr = 0x1F;  // attr_mark as taken at the last rebuild
  // Where the pointer goes back to before each command wait.
  std::uint16_t restore_mouse_x = 104;
  std::uint16_t restore_mouse_y = 40;
  // The file named on the command line: the first rebuild puts the bar on it.
  std::string start_file;
};

}  // namespace shell

struct Program {
  explicit Program(platform::Machine& machine_in) : machine(machine_in) {}
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  platform::Machine& machine;
  SettingsRecord settings = SettingsRecord::defaults();
  ui::Kit kit{machine, settings};
  shell::ShellState shell;
  config::ConfigFile config;
  config::TextSettings text_settings;
  help::InfoState info;
  model::FileList file_list;
  browser::FileScreenState file_screen_state;
  browser::DriveState drives;
  fileops::FileOpsState file_ops;
  help::HelpState help_screens;
  help::ColourState colours;
  viewer::ViewerState viewer;
  printmenu::PrintMenuState print_menu;
  settings::SettingsState settings_screens;
};

}  // namespace lorvane
