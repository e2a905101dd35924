#include "platform/terminal/start_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <system_error>

namespace lorvane::platform {

namespace {

// 0 when the path names a directory the system can reach, else why not (an errno value).
int reach_directory(const std::string& path) {
  if (path.empty() || path.front() != '/') return ENOENT;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

}  // namespace

StartDirectory choose_start_directory(const std::string& wanted, const std::string& home) {
  std::string directory = wanted;
  int error = 0;
  if (directory.empty()) {
    std::error_code code;
    directory = std::filesystem::current_path(code).string();
    if (code) error = code.value();
  }
  if (error == 0) error = reach_directory(directory);
  if (error == 0) return {directory, {}};

  StartDirectory start;
  const bool has_home = reach_directory(home) == 0;
  start.directory = has_home ? home : "/";
  start.notice = error == ENAMETOOLONG
                     ? "The directory Lorvane was started in is deeper than the\n"
                       "system's path limit (" +
                           std::to_string(PATH_MAX) + " bytes): its files cannot be reached.\n"
                     : "The directory Lorvane was started in cannot be reached\n"
                       "(it may have been removed).\n";
  start.notice += has_home ? "Lorvane starts in your home directory instead:\n"
                           : "There is no home directory: Lorvane starts in the root:\n";
  start.notice += start.directory;
  return start;
}

}  // namespace lorvane::platform
