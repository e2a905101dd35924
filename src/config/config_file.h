#pragma once
// The configuration file: the settings record byte for byte, one file for colour screens and one
// for monochrome ones, read over the built-in defaults at start and written whole at exit.

#include <cstdint>
#include <span>
#include <string>

#include "platform/machine.h"
#include "ui/kit.h"
#include "ui/settings_record.h"

namespace lorvane::config {

struct ConfigFile {
  std::string config_path;
  // A file is there but could not be read at start: the run goes on the defaults and the file is
  // never replaced, so that what it holds is not lost.
  bool config_unreadable = false;
  bool config_save_failed = false;
};

// The machine's configuration directory and "lorv6.cfg" for video segment 0xB800, else
// "lorv6m.cfg".
void build_config_path(ConfigFile& config, platform::Machine& machine, std::uint16_t video_segment);
// Puts the file's leading bytes (at most the record's size) over the record; the rest keeps what
// it held. No field is checked.
void apply_config_bytes(SettingsRecord& settings, std::span<const std::uint8_t> bytes);
// False when the file could not be read, the record untouched: a first run when there is no
// file, else config_unreadable.
bool load_settings(ConfigFile& config, SettingsRecord& settings);
// The one way the record reaches the file, at every exit. Writes the whole record
// (copy_in_progress always 0) so that the old file stays intact whatever happens, through a
// symbolic link to its target; a file that was unreadable at start, is read-only or is not a
// regular file is left as it is. On failure a warning beep and config_save_failed.
void save_settings(ConfigFile& config, ui::Kit& kit);

}  // namespace lorvane::config
