/*
 * Decides where the program starts. `choose_start_directory` tries the wanted directory or the
 * working directory, then `home`, then "/", and builds the notice from the first error.
 * `resolve_start_path` turns a command-line path into an absolute, normalised directory, plus a
 * file name when the path is no directory.
 */
#include "platform/terminal/start_directory.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace lorvane::platform {

namespace {

// 0 when the path names a directory the system can reach, else why not (an errno value).
int reach_directory(const std::string& path) {
  // A relative path counts as unreachable, so a relative `home` falls back to the root.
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
    // For a directory deeper than the path limit this is ENAMETOOLONG, which selects the first
    // notice below.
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

StartPath resolve_start_path(const std::string& path) {
  StartPath start;
  std::error_code code;
  const std::filesystem::path absolute = std::filesystem::absolute(path, code);
  struct stat st {};
  if (code || ::stat(absolute.c_str(), &st) != 0) {
    // The error comes from `absolute` when it failed, else from `stat`.
    start.error = std::strerror(code ? code.value() : errno);
    return start;
  }
  if (S_ISDIR(st.st_mode)) {
    start.directory = absolute.lexically_normal().string();
  } else {
    const std::filesystem::path normal = absolute.lexically_normal();
    start.directory = normal.parent_path().string();
    start.file = normal.filename().string();
  }
  // The root keeps its slash. "/usr/." normalises to "/usr/" and becomes "/usr".
  if (start.directory.size() > 1 && start.directory.back() == '/') start.directory.pop_back();
  return start;
}

}  // namespace lorvane::platform
