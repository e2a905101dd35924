#pragma once
// Where the configuration files live.

#include <string>

namespace lorvane::platform {

// The directory of the configuration files, ending in '/': `program_directory` when "lorv6.cfg"
// or "lorv6m.cfg" is already there (a portable install); else "lorvane/" in `xdg_config_home`,
// or in `home`/.config when that is not an absolute path. That directory is created when
// missing; if it cannot be, it is still the answer and saving the settings reports the failure.
std::string choose_config_directory(const std::string& program_directory,
                                    const std::string& xdg_config_home, const std::string& home);

// The same for this process: the directory of its executable, $XDG_CONFIG_HOME and the user's
// home directory.
std::string process_config_directory();

}  // namespace lorvane::platform
