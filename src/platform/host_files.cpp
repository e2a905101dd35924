#include "platform/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string_view>

namespace lorvane::platform {

namespace {

bool write_all(int fd, const std::uint8_t* data, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, data, count);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    count -= static_cast<std::size_t>(put);
  }
  return true;
}

std::string directory_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// The file a path finally names: symbolic links followed, a relative one from the link's own
// directory. A name that does not exist yet is its own answer; links that go round in circles
// or cannot be read give nothing.
std::optional<std::string> final_target(std::string path) {
  constexpr int max_links = 40;
  for (int links = 0; links < max_links; ++links) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return path;
      return std::nullopt;
    }
    if (!S_ISLNK(st.st_mode)) return path;
    std::string link(256, '\0');
    for (;;) {
      const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
      if (length < 0) return std::nullopt;
      if (static_cast<std::size_t>(length) < link.size()) {
        link.resize(static_cast<std::size_t>(length));
        break;
      }
      link.resize(link.size() * 2);
    }
    path = link.front() == '/' ? link : directory_of(path) + "/" + link;
  }
  return std::nullopt;
}

// Whether the file may be replaced: nothing there yet, or a regular file this user can read and
// write. Write permission is judged by the bits too, so a read-only file stays even for root.
bool replaceable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  if (!S_ISREG(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
      ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
    return false;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

}  // namespace

HostFile read_host_file(const std::string& path, std::size_t max_bytes) {
  HostFile file;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    file.state =
        errno == ENOENT || errno == ENOTDIR ? HostFileState::missing : HostFileState::unreadable;
    return file;
  }
  file.state = HostFileState::unreadable;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    std::vector<std::uint8_t> bytes(max_bytes);
    std::size_t done = 0;
    bool failed = false;
    while (done < bytes.size()) {
      const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failed = true;
      if (got <= 0) break;
      done += static_cast<std::size_t>(got);
    }
    if (!failed) {
      bytes.resize(done);
      file.bytes = std::move(bytes);
      file.state = HostFileState::read;
    }
  }
  ::close(fd);
  return file;
}

int create_beside(const std::string& target, std::string& made) {
  // A regular file's bits go to its replacement; a new file takes what the umask leaves of 0666,
  // which the system applies when the file is made.
  struct stat old {};
  const bool kept_mode = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  const std::string directory = directory_of(target);
  std::string base = target.substr(target.find_last_of('/') + 1);
  // The name with its random part must still be a name the file system takes.
  constexpr std::size_t name_max = 255;
  constexpr std::string_view suffix = ".part";
  constexpr std::size_t random_length = 8;
  base.resize(std::min(base.size(), name_max - suffix.size() - random_length - 1));
  static constexpr char letters[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  constexpr int attempts = 100;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    std::string name = base + ".";
    for (std::size_t i = 0; i < random_length; ++i) name += letters[pick(random)];
    name += suffix;
    const std::string path = directory == "/" ? "/" + name : directory + "/" + name;
    int fd;
    do {
      fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY,
                  kept_mode ? 0600 : 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return -1;
    if (kept_mode && ::fchmod(fd, old.st_mode & 0777) != 0) {
      const int saved = errno;
      ::close(fd);
      ::unlink(path.c_str());
      errno = saved;
      return -1;
    }
    made = path;
    return fd;
  }
  errno = EEXIST;
  return -1;
}

bool write_host_file_atomically(const std::string& link_or_path,
                                std::span<const std::uint8_t> bytes) {
  const std::optional<std::string> target = final_target(link_or_path);
  if (!target || !replaceable(*target)) return false;
  const std::string& path = *target;
  std::string temporary;
  const int fd = create_beside(path, temporary);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // The rename itself reaches the disk with the directory.
  const int dir = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

std::string make_private_directory(const std::string& parent, const std::string& prefix) {
  std::string pattern = parent;
  if (pattern.empty() || pattern.back() != '/') pattern += '/';
  pattern += prefix + "XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  return pattern;
}

bool make_host_directories(const std::string& path) {
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string prefix = path.substr(0, end);
    if (!prefix.empty() && ::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) return false;
    if (end == std::string::npos) break;
  }
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace lorvane::platform
