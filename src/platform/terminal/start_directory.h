#pragma once
// Where the program starts on the real file system.

#include <string>

namespace lorvane::platform {

struct StartDirectory {
  std::string directory;  // absolute
  // Lines ('\n' between them) telling the user why the program does not start where it was
  // started; empty when it does.
  std::string notice;
};

// `wanted` is the directory asked for (empty: the process's working directory). When the system
// cannot reach it by its full path (deeper than the path limit, or gone), the program must not
// act somewhere the user does not expect: it starts in `home` (or the root when there is no
// home), and the notice says so.
StartDirectory choose_start_directory(const std::string& wanted, const std::string& home);

// A directory or a file named on the command line.
struct StartPath {
  std::string directory;  // absolute; the file's own directory for a file
  std::string file;       // the file's name in it; empty for a directory
  std::string error;      // why the path cannot be started on ("No such file or directory")
};
StartPath resolve_start_path(const std::string& path);

}  // namespace lorvane::platform
