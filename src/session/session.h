#pragma once
// What every screen of a run may work on: the machine, the settings record and the kit that draws
// with it, the settings files, the file list, and the little the screens tell one another through
// the run (the menu bar's colour and walk, the start directory). Each screen folder adds its own
// state in a context of its own (`browser::Context`...) that derives from this one.

#include <cstdint>
#include <string>

#include "config/config_file.h"
#include "config/text_settings.h"
#include "model/file_list_model.h"
#include "platform/machine.h"
#include "ui/kit.h"
#include "ui/settings_record.h"

namespace lorvane {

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

struct RunState {
  std::uint8_t start_drive = 2;
  std::string start_directory;  // as DOS gives it: no drive, no leading backslash
  platform::DosVersion dos_version;
  bool rescan_request = false;
  bool refresh_request = false;
  bool print_range_request = false;
  std::uint8_t menu_bar_request = menu_code::none;
  std::uint8_t menu_attr = 0x1F;  // attr_mark as taken at the last rebuild
};

struct Session {
  explicit Session(platform::Machine& machine_in) : machine(machine_in) {}
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  platform::Machine& machine;
  SettingsRecord settings = SettingsRecord::defaults();
  ui::Kit kit{machine, settings};
  RunState run;
  config::ConfigFile config;
  config::TextSettings text_settings;
  model::FileList file_list;

 protected:
  ~Session() = default;
};

}  // namespace lorvane
