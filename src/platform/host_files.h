#pragma once
// Whole files of the host, for the configuration: read, replaced atomically, their directories
// made.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace lorvane::platform {

enum class HostFileState : std::uint8_t {
  read,        // the bytes are there
  missing,     // no file of that name (nor a directory above it)
  unreadable,  // something is there but cannot be read as a regular file
};

struct HostFile {
  HostFileState state = HostFileState::missing;
  std::vector<std::uint8_t> bytes;  // the leading bytes when read
};

// The leading bytes of a regular file, at most `max_bytes`, following symbolic links.
HostFile read_host_file(const std::string& path, std::size_t max_bytes);

// Replaces the file with `bytes` through a temporary file beside it, so that the file holds
// either the old bytes or all the new ones, never a part. A symbolic link is followed: its
// target is replaced and the link stays. A new file gets 0666 less the umask, a replaced one
// keeps its permission bits. An existing file is replaced only when it is a regular
// file this user may read and write (write permission judged by its bits even for root), so a
// file that was not readable or was made read-only is never lost. False when it failed; the old
// file is then untouched and no temporary file is left.
bool write_host_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes);

// A new file beside `target`, in its directory, to take the target's place once it is whole:
// made under a name no entry had (a random one, created exclusively, never through a link; a
// name taken meanwhile by anyone makes it try another), open for reading and writing. It has
// the target's permission bits when the target is a regular file, else 0666 less the umask, and
// is never more open than that meanwhile. The descriptor with `made` set to its path, or -1 with
// errno (EACCES, EROFS, ENOSPC...: the directory takes no new file).
int create_beside(const std::string& target, std::string& made);

// Makes a directory of the user's own (mode 0700 from the start) with a new random name beginning
// with `prefix` in `parent`; its path, or empty when none could be made.
std::string make_private_directory(const std::string& parent, const std::string& prefix);

// Makes the directory and any missing directories above it; true when it exists afterwards.
bool make_host_directories(const std::string& path);

}  // namespace lorvane::platform
