#pragma once
// The configuration file: the settings record byte for byte, one file for colour screens and one
// for monochrome ones, read over the built-in defaults at start and written whole at exit.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/machine.h"
#include "shell/settings_record.h"
#include "ui/kit.h"

namespace lorvane::shell {

struct ConfigFile {
  std::string config_directory;  // ends in '/'
  std::string config_path;
  bool config_save_failed = false;
};

// The machine's configuration directory and "lorv6.cfg" for video segment 0xB800, else
// "lorv6m.cfg".
void build_config_path(ConfigFile& config, platform::Machine& machine, std::uint16_t video_segment);
// Puts the file's leading bytes (at most the record's size) over the record; the rest keeps what
// it held. No field is checked.
void apply_config_bytes(SettingsRecord& settings, std::span<const std::uint8_t> bytes);
// False when the file cannot be opened: a first run, the record untouched.
bool load_settings(const ConfigFile& config, SettingsRecord& settings);
// Writes the whole record (copy_in_progress always 0) so that the old file stays intact
// whatever happens; on failure a warning beep and config_save_failed.
void save_settings(ConfigFile& config, ui::Kit& kit);
// The box telling that the configuration could not be written; waits for a key or a button.
void show_config_failure(const ConfigFile& config, ui::Kit& kit);

}  // namespace lorvane::shell
