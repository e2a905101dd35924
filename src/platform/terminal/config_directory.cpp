#include "platform/terminal/config_directory.h"

#include <filesystem>
#include <system_error>

namespace lorvane::platform {

namespace {

std::string with_slash(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

}  // namespace

std::string choose_config_directory(const std::string& program_directory,
                                    const std::string& xdg_config_home, const std::string& home) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!program_directory.empty()) {
    for (const char* name : {"lorv6.cfg", "lorv6m.cfg"}) {
      if (fs::is_regular_file(fs::path(program_directory) / name, error))
        return with_slash(program_directory);
    }
  }
  fs::path base;
  if (!xdg_config_home.empty() && xdg_config_home.front() == '/') {
    base = xdg_config_home;
  } else if (!home.empty()) {
    base = fs::path(home) / ".config";
  } else {
    return with_slash(program_directory);
  }
  const fs::path directory = base / "lorvane";
  fs::create_directories(directory, error);
  return with_slash(directory.string());
}

}  // namespace lorvane::platform
