/*
 * Works out the directory that holds the configuration files. choose_config_directory decides from
 * three plain strings, so it runs without touching the process's own state;
 * process_config_directory gathers those strings from /proc/self/exe, $XDG_CONFIG_HOME and the
 * home directory and passes them in.
 */
#include "platform/terminal/config_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lorvane::platform {

namespace {

std::string with_slash(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

std::string program_directory() {
  std::error_code error;
  // The link names the running executable; when it cannot be read, the empty result makes
  // choose_config_directory skip the portable check.
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : executable.parent_path().string();
}

std::string home_directory() {
  // $HOME wins; the password database is asked only when it is unset or empty.
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return {};
}

}  // namespace

std::string choose_config_directory(const std::string& program_directory,
                                    const std::string& xdg_config_home, const std::string& home) {
  namespace fs = std::filesystem;
  std::error_code error;
  if (!program_directory.empty()) {
    for (const char* name : {"lorv6.cfg", "lorv6m.cfg"}) {
      // The error_code form never throws: a path that cannot be examined counts as no file.
      if (fs::is_regular_file(fs::path(program_directory) / name, error))
        return with_slash(program_directory);
    }
  }
  fs::path base;
  // A relative $XDG_CONFIG_HOME is ignored, and ~/.config is used instead.
  if (!xdg_config_home.empty() && xdg_config_home.front() == '/') {
    base = xdg_config_home;
  } else if (!home.empty()) {
    base = fs::path(home) / ".config";
  } else {
    return with_slash(program_directory);
  }
  const fs::path directory = base / "lorvane";
  // A failure here is ignored; the path is still returned.
  fs::create_directories(directory, error);
  return with_slash(directory.string());
}

std::string process_config_directory() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  return choose_config_directory(program_directory(), xdg != nullptr ? xdg : "", home_directory());
}

}  // namespace lorvane::platform
