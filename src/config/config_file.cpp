/*
 * Keeps the settings record in a file chosen by screen type. load copies the file's bytes over the
 * defaults; save writes a copy of the record through an atomic replace, and instead beeps and
 * flags a failure when the file was unreadable at start or the write fails.
 */
#include "config/config_file.h"

#include <algorithm>

#include "platform/host_files.h"
#include "ui/keyboard.h"

namespace lorvane::config {

void build_config_path(ConfigFile& config, platform::Machine& machine,
                       std::uint16_t video_segment) {
  config.config_path =
      machine.config_directory() + (video_segment == 0xB800 ? "lorv6.cfg" : "lorv6m.cfg");
}

void apply_config_bytes(SettingsRecord& settings, std::span<const std::uint8_t> bytes) {
  const std::size_t count = std::min(bytes.size(), settings_record_size);
  std::copy_n(bytes.begin(), count, settings.bytes());
}

bool load_settings(ConfigFile& config, SettingsRecord& settings) {
  const platform::HostFile file =
      platform::read_host_file(config.config_path, settings_record_size);
  // Set again on every load, so only the latest attempt decides whether saving is allowed. A
  // missing file does not count as unreadable.
  config.config_unreadable = file.state == platform::HostFileState::unreadable;
  if (file.state != platform::HostFileState::read) return false;
  apply_config_bytes(settings, file.bytes);
  return true;
}

void save_settings(ConfigFile& config, ui::Kit& kit) {
  SettingsRecord record = kit.settings;
  // Cleared on the copy only; kit.settings keeps its own value.
  record.copy_in_progress = 0;
  const std::span<const std::uint8_t> bytes(record.bytes(), settings_record_size);
  if (!config.config_unreadable &&
      platform::write_host_file_atomically(config.config_path, bytes)) {
    return;
  }
  ui::beep(kit, ui::beep_warning);
  config.config_save_failed = true;
}

}  // namespace lorvane::config
