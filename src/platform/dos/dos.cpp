#include "platform/dos/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <unordered_map>
#include <utility>

#include "platform/dos/short_names.h"
#include "platform/terminal/cp437.h"

namespace lorvane::platform {

namespace {

constexpr int max_drives = 26;
// DOS gives a program 20 handles and keeps the first five for itself.
constexpr DosHandle first_handle = 5;
constexpr std::size_t handle_slots = 15;
// A directory listing is kept for reuse only when the directory had not changed for this long
// when it was read: a change within one tick of the file system clock leaves its time alone.
constexpr std::time_t settled_seconds = 2;
constexpr std::size_t max_cached_listings = 32;

// Typed text in code page 437 as Linux spells it: each byte from 0x80 up becomes the UTF-8 form
// of its character; ASCII and control bytes stay as they are.
std::string linux_text(std::string_view typed) {
  std::string text;
  text.reserve(typed.size());
  for (const char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
      continue;
    }
    const char32_t code = cp437_to_unicode(byte);  // all below 0x10000
    if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
    } else {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool is_dot_part(std::string_view part) {
  return part == "." || part == "..";
}

// A name that may be given to a new file or directory.
bool valid_new_name(std::string_view name) {
  if (name.empty() || is_dot_part(name)) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F ||
           std::string_view("*?\"<>|:").find(c) != std::string_view::npos;
  });
}

// A typed path component that can name an existing entry.
bool valid_lookup_name(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '*' || c == '?';
  });
}

struct DosPath {
  int drive = -1;  // -1: the current drive
  bool absolute = false;
  bool trailing_separator = false;
  std::vector<std::string_view> parts;
};

DosPath split_dos_path(std::string_view path) {
  DosPath result;
  if (path.size() >= 2 && path[1] == ':') {
    const char letter = static_cast<char>(path[0] | 0x20);
    result.drive = letter >= 'a' && letter <= 'z' ? letter - 'a' : max_drives;
    path.remove_prefix(2);
  }
  result.absolute = !path.empty() && is_separator(path.front());
  result.trailing_separator = !path.empty() && is_separator(path.back());
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > start) result.parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

std::string base_name(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// The directory a Linux path lies in ("/" for the root and for a bare name's).
std::string parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether `path` is `root` or lies below it; both absolute, without a trailing '/'.
bool lies_in(const std::string& path, const std::string& root) {
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

// A path with its links and dots resolved, as far as it exists.
std::string canonical_path(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error || resolved.empty()) return path;
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

 private:
  int fd_;
};

// Opens without blocking on a FIFO or a device that is not ready, then makes the descriptor
// blocking again for the transfers.
int open_descriptor(const std::string& path, int flags, mode_t mode = 0666) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  const int status = ::fcntl(fd, F_GETFL);
  if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) < 0) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  return fd;
}

class NulStream final : public DeviceStream {
 public:
  bool write(const std::uint8_t*, std::size_t) override { return true; }
  bool close() override { return true; }
};

}  // namespace

DosError dos_error_from_errno(int error_number) {
  switch (error_number) {
    case 0:
      return dos_error::none;
    case ENOENT:
      return dos_error::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return dos_error::path_not_found;
    case EMFILE:
    case ENFILE:
      return dos_error::too_many_open_files;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ENOTEMPTY:
      return dos_error::access_denied;
    case EBADF:
      return dos_error::invalid_handle;
    case ENOMEM:
      return dos_error::insufficient_memory;
    case EINVAL:
      return dos_error::invalid_function;
    case EXDEV:
      return dos_error::not_same_device;
    case EROFS:
      return dos_error::write_protected;
    case ENXIO:
    case ENODEV:
    case EAGAIN:
      return dos_error::not_ready;
    case EBUSY:
    case ETXTBSY:
      return dos_error::sharing_violation;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return dos_error::disk_full;
    case EEXIST:
      return dos_error::file_exists;
    default:
      return dos_error::general_failure;
  }
}

namespace {

// Moves a regular file to another file system: copy with its mode and times,
// then remove the original. A failed copy leaves nothing behind.
DosError move_file_across(const std::string& from, const std::string& to) {
  FileDescriptor source(open_descriptor(from, O_RDONLY));
  if (source.get() < 0) return dos_error_from_errno(errno);
  struct stat st {};
  if (::fstat(source.get(), &st) != 0) return dos_error_from_errno(errno);
  if (!S_ISREG(st.st_mode)) return dos_error::not_same_device;
  FileDescriptor target(open_descriptor(to, O_WRONLY | O_CREAT | O_EXCL, st.st_mode & 07777));
  if (target.get() < 0)
    return errno == EEXIST ? dos_error::access_denied : dos_error_from_errno(errno);
  const auto fail = [&to](int error_number) {
    ::unlink(to.c_str());
    return dos_error_from_errno(error_number);
  };
  std::array<char, 65536> buffer;
  for (;;) {
    const ssize_t got = ::read(source.get(), buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail(errno);
    if (got == 0) break;
    for (ssize_t written = 0; written < got;) {
      const ssize_t put =
          ::write(target.get(), buffer.data() + written, static_cast<std::size_t>(got - written));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return fail(put < 0 ? errno : ENOSPC);
      written += put;
    }
  }
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(target.get(), times);
  if (::close(target.release()) != 0) return fail(errno);
  if (::unlink(from.c_str()) != 0) return fail(errno);
  return dos_error::none;
}

}  // namespace

struct Dos::Impl {
  struct Drive {
    bool mapped = false;
    std::string root;                  // without a trailing '/'; empty for the Linux root
    std::vector<std::string> current;  // real names below the root
    std::uint64_t byte_limit = 0;      // 0: none
    std::string limited_root;          // the root with its links resolved, under a limit
  };

  struct Listing {
    std::vector<std::string> names;  // real names in byte order
    std::vector<std::string> keys;   // the same upper-cased
    std::vector<std::string> short_names;
  };

  struct CachedListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::shared_ptr<const Listing> listing;
  };

  struct OpenFile {
    bool used = false;
    int fd = -1;
    std::unique_ptr<DeviceStream> device;
    OpenMode mode = OpenMode::read;
    bool stamp_pending = false;
    DosStamp stamp;
    int limit_drive = -1;         // the drive whose byte limit its writes count against
    bool no_direct_copy = false;  // the system cannot copy into it by itself
  };

  // What a DOS path names: an entry `name` in the directory `dir`, or, with `name` empty, the
  // directory `dir` itself (the root, "." or "..", or a path ending in a separator).
  struct Target {
    int drive = 0;
    std::vector<std::string> dir;
    std::string dir_host;
    std::string name;  // the real name when found, else as typed
    bool found = false;

    bool names_directory() const { return name.empty(); }
    std::string host() const {
      if (name.empty()) return dir_host;
      std::string path = dir_host == "/" ? std::string{} : dir_host;
      path += '/';
      path += name;
      return path;
    }
  };

  std::array<Drive, max_drives> drives;
  DeviceBackend* devices = nullptr;
  std::string device_failure;
  std::array<OpenFile, handle_slots> files;
  std::unordered_map<std::string, CachedListing> listings;
  // Short names of every directory listed, by device and inode, for the whole run.
  std::map<std::pair<dev_t, ino_t>, ShortNameTable> short_name_tables;
  bool any_limit = false;
  uid_t user = 0;
  std::vector<gid_t> groups;

  std::string host_of(int drive, const std::vector<std::string>& parts) const {
    std::string path = drives[drive].root;
    for (const std::string& part : parts) {
      path += '/';
      path += part;
    }
    return path.empty() ? "/" : path;
  }

  bool mapped(int drive) const { return drive >= 0 && drive < max_drives && drives[drive].mapped; }

  bool user_can_write(const struct stat& st) const {
    if (user == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
    if (st.st_uid == user) return (st.st_mode & S_IWUSR) != 0;
    if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) {
      return (st.st_mode & S_IWGRP) != 0;
    }
    return (st.st_mode & S_IWOTH) != 0;
  }

  std::uint8_t attributes_of(const struct stat& st, std::string_view name) const {
    std::uint8_t attr = 0;
    if (S_ISDIR(st.st_mode)) {
      attr |= dos_attr::directory;
    } else if (!S_ISREG(st.st_mode)) {
      attr |= dos_attr::system;
    } else if (!user_can_write(st)) {
      attr |= dos_attr::read_only;
    }
    if (!name.empty() && name.front() == '.' && !is_dot_part(name)) attr |= dos_attr::hidden;
    return attr;
  }

  // Attributes of an existing path, following a link; a link that leads nowhere is a system
  // entry.
  DosError attributes_at(const std::string& path, std::string_view name, std::uint8_t& attr,
                         struct stat* out = nullptr) const {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) {
      return dos_error_from_errno(errno);
    }
    attr = attributes_of(st, name);
    if (out != nullptr) *out = st;
    return dos_error::none;
  }

  void forget_listings() { listings.clear(); }

  // Bytes the regular files below a drive's root hold together.
  std::uint64_t bytes_used(int drive) const {
    std::uint64_t used = 0;
    std::error_code error;
    const std::string root = host_of(drive, {});
    for (std::filesystem::recursive_directory_iterator
             it(root, std::filesystem::directory_options::skip_permission_denied, error),
         end;
         !error && it != end; it.increment(error)) {
      std::error_code ignored;
      if (it->is_regular_file(ignored) && !it->is_symlink(ignored)) {
        used += static_cast<std::uint64_t>(it->file_size(ignored));
      }
    }
    return used;
  }

  // The drive with a byte limit whose root holds the Linux path (the innermost), or -1.
  int limit_of(const std::string& host) const {
    if (!any_limit) return -1;
    const std::string resolved = canonical_path(host);
    int found = -1;
    for (int drive = 0; drive < max_drives; ++drive) {
      const std::string& root = drives[drive].limited_root;
      if (drives[drive].byte_limit == 0 || !lies_in(resolved, root)) continue;
      if (found < 0 || root.size() > drives[found].limited_root.size()) found = drive;
    }
    return found;
  }

  // The space of the file system that holds a Linux path, within the byte limit there.
  DosError space_at(const std::string& host, DiskSpace& space) const {
    struct statvfs info {};
    if (::statvfs(host.c_str(), &info) != 0) return dos_error_from_errno(errno);
    space.free_bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
    space.total_bytes = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
    const int drive = limit_of(host);
    if (std::uint64_t room = 0; room_left(drive, room)) {
      space.free_bytes = std::min(space.free_bytes, room);
      space.total_bytes = std::min(space.total_bytes, drives[drive].byte_limit);
    }
    return dos_error::none;
  }

  // What a drive's byte limit leaves, or nothing to say when it has none.
  bool room_left(int drive, std::uint64_t& room) const {
    if (!mapped(drive) || drives[drive].byte_limit == 0) return false;
    const std::uint64_t used = bytes_used(drive);
    room = used < drives[drive].byte_limit ? drives[drive].byte_limit - used : 0;
    return true;
  }

  // The part of a write that the drive's byte limit lets through: bytes that lengthen the file
  // count against it.
  std::size_t writable_count(const OpenFile& entry, std::size_t count) const {
    std::uint64_t room = 0;
    if (entry.limit_drive < 0 || !room_left(entry.limit_drive, room)) return count;
    struct stat st {};
    const off_t position = ::lseek(entry.fd, 0, SEEK_CUR);
    if (::fstat(entry.fd, &st) != 0 || position < 0) return count;
    const auto end = static_cast<std::uint64_t>(position) + count;
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t growth = end > size ? end - size : 0;
    if (growth <= room) return count;
    const std::uint64_t over = growth - room;
    return over >= count ? 0 : count - static_cast<std::size_t>(over);
  }

  std::shared_ptr<const Listing> listing_of(const std::string& dir_host) {
    FileDescriptor dir(::open(dir_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return nullptr;
    struct stat st {};
    if (::fstat(dir.get(), &st) != 0) return nullptr;
    const auto cached = listings.find(dir_host);
    if (cached != listings.end()) {
      const CachedListing& entry = cached->second;
      if (entry.device == st.st_dev && entry.inode == st.st_ino &&
          entry.modified.tv_sec == st.st_mtim.tv_sec &&
          entry.modified.tv_nsec == st.st_mtim.tv_nsec &&
          entry.changed.tv_sec == st.st_ctim.tv_sec &&
          entry.changed.tv_nsec == st.st_ctim.tv_nsec) {
        return entry.listing;
      }
      listings.erase(cached);
    }
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);

    DIR* stream = ::fdopendir(dir.get());
    if (stream == nullptr) return nullptr;
    dir.release();
    auto listing = std::make_shared<Listing>();
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(stream);
      if (entry == nullptr) break;
      const std::string_view name = entry->d_name;
      if (!is_dot_part(name)) listing->names.emplace_back(name);
    }
    const int read_error = errno;
    ::closedir(stream);
    if (read_error != 0) return nullptr;
    std::sort(listing->names.begin(), listing->names.end());
    listing->keys.reserve(listing->names.size());
    for (const std::string& name : listing->names) listing->keys.push_back(upper_ascii(name));
    listing->short_names = short_name_tables[{st.st_dev, st.st_ino}].assign(listing->names);

    if (now.tv_sec - st.st_mtim.tv_sec >= settled_seconds &&
        now.tv_sec - st.st_ctim.tv_sec >= settled_seconds) {
      if (listings.size() >= max_cached_listings) listings.clear();
      listings[dir_host] = {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, listing};
    }
    return listing;
  }

  // "NAME." is how DOS writes a name without extension.
  static std::string_view without_closing_dot(std::string_view name) {
    if (name.size() > 1 && name.back() == '.' && name[name.size() - 2] != '.')
      name.remove_suffix(1);
    return name;
  }

  // The entry a typed name means: the entry shown under that short name, else the real name as
  // typed, else a real name in any case. Answers the position in the listing, or -1.
  static std::ptrdiff_t find_in_listing(const Listing& listing, std::string_view typed) {
    const std::string key = upper_ascii(typed);
    const std::string_view bare = without_closing_dot(key);
    std::ptrdiff_t by_real_name = -1;
    std::ptrdiff_t in_any_case = -1;
    for (std::size_t i = 0; i < listing.names.size(); ++i) {
      if (listing.short_names[i] == key || listing.short_names[i] == bare) {
        return static_cast<std::ptrdiff_t>(i);
      }
      if (by_real_name < 0 && listing.names[i] == typed)
        by_real_name = static_cast<std::ptrdiff_t>(i);
      if (in_any_case < 0 && listing.keys[i] == key) in_any_case = static_cast<std::ptrdiff_t>(i);
    }
    return by_real_name >= 0 ? by_real_name : in_any_case;
  }

  // Finds the real name of `typed` in a directory; false when there is none.
  bool find_entry(const std::string& dir_host, std::string_view typed, std::string& real) {
    if (!valid_lookup_name(typed) || is_dot_part(typed)) return false;
    // A name that no short name can look like is the real name when it exists as typed.
    if (!is_valid_short_name(without_closing_dot(upper_ascii(typed)))) {
      struct stat st {};
      std::string exact = dir_host == "/" ? "/" : dir_host + "/";
      exact += typed;
      if (::lstat(exact.c_str(), &st) == 0) {
        real = typed;
        return true;
      }
    }
    const auto listing = listing_of(dir_host);
    if (listing == nullptr) return false;
    const std::ptrdiff_t index = find_in_listing(*listing, typed);
    if (index < 0) return false;
    real = listing->names[static_cast<std::size_t>(index)];
    return true;
  }

  // Walks directory parts from `parts` (real names below the drive root); ".." never climbs
  // above the root.
  DosError walk(int drive, std::vector<std::string>& parts,
                const std::vector<std::string_view>& steps) {
    for (const std::string_view step : steps) {
      if (step == ".") continue;
      if (step == "..") {
        if (!parts.empty()) parts.pop_back();
        continue;
      }
      std::string real;
      if (!find_entry(host_of(drive, parts), step, real)) return dos_error::path_not_found;
      parts.push_back(std::move(real));
      struct stat st {};
      if (::stat(host_of(drive, parts).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        return dos_error::path_not_found;
      }
    }
    return dos_error::none;
  }

  DosError resolve(std::string_view path, int current_drive, Target& target) {
    if (path.empty()) return dos_error::path_not_found;
    const DosPath parsed = split_dos_path(path);
    target.drive = parsed.drive < 0 ? current_drive : parsed.drive;
    if (!mapped(target.drive)) return dos_error::path_not_found;
    target.dir = parsed.absolute ? std::vector<std::string>{} : drives[target.drive].current;
    std::vector<std::string_view> steps = parsed.parts;
    std::string_view last;
    if (!steps.empty() && !parsed.trailing_separator && !is_dot_part(steps.back())) {
      last = steps.back();
      steps.pop_back();
    }
    if (const DosError error = walk(target.drive, target.dir, steps); error != dos_error::none) {
      return error;
    }
    target.dir_host = host_of(target.drive, target.dir);
    if (last.empty()) {
      target.found = true;
      return dos_error::none;
    }
    std::string real;
    target.found = find_entry(target.dir_host, last, real);
    target.name = target.found ? std::move(real) : std::string(last);
    return dos_error::none;
  }

  // The entry a rename takes: it exists, and it is neither the current directory of its drive
  // nor one above it.
  DosError movable_source(std::string_view typed, int current_drive, Target& source) {
    const std::string path = linux_text(typed);
    DeviceName device{};
    if (parse_device_name(path, device)) return dos_error::access_denied;
    if (const DosError error = resolve(path, current_drive, source); error != dos_error::none) {
      return error;
    }
    if (!source.found) return dos_error::file_not_found;
    if (source.names_directory()) return dos_error::access_denied;
    std::vector<std::string> moved = source.dir;
    moved.push_back(source.name);
    const std::vector<std::string>& current = drives[source.drive].current;
    if (moved.size() <= current.size() && std::equal(moved.begin(), moved.end(), current.begin())) {
      return dos_error::access_denied;
    }
    return dos_error::none;
  }

  // Whether an entry moved to a Linux path fits there: within its file system always; onto
  // another one, a file must fit into the room there, a file it replaces counted as room.
  bool move_fits(const std::string& from_host, const std::string& to_host) const {
    const int to_limit = limit_of(parent_of(to_host));
    std::uint64_t room = 0;
    struct stat st {};
    if (to_limit == limit_of(parent_of(from_host)) || !room_left(to_limit, room) ||
        ::stat(from_host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return true;
    }
    const auto size = static_cast<std::uint64_t>(st.st_size);
    struct stat replaced {};
    if (::stat(to_host.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode) &&
        size <= static_cast<std::uint64_t>(replaced.st_size)) {
      return true;
    }
    return size <= room;
  }

  // Moves an entry to a Linux path where nothing is. Onto another file system a file is copied
  // and then removed, when it fits there.
  DosError move_entry(const Target& source, const std::string& to_host) {
    const std::string from_host = source.host();
    if (!move_fits(from_host, to_host)) return dos_error::disk_full;
    forget_listings();
    if (limit_of(parent_of(to_host)) == limit_of(parent_of(from_host))) {
      if (::renameat2(AT_FDCWD, from_host.c_str(), AT_FDCWD, to_host.c_str(), RENAME_NOREPLACE) ==
          0) {
        return dos_error::none;
      }
      int error_number = errno;
      if (error_number == EINVAL || error_number == ENOSYS) {
        // A file system without no-replace renames: check by hand.
        struct stat st {};
        if (::lstat(to_host.c_str(), &st) == 0) return dos_error::access_denied;
        if (::rename(from_host.c_str(), to_host.c_str()) == 0) return dos_error::none;
        error_number = errno;
      }
      if (error_number != EXDEV) {
        // EINVAL: a directory into itself.
        return error_number == EEXIST || error_number == EINVAL
                   ? dos_error::access_denied
                   : dos_error_from_errno(error_number);
      }
    }
    return move_file_across(from_host, to_host);
  }

  // The Linux path of an existing entry named by a typed path.
  DosError existing_host(std::string_view typed, int current_drive, std::string& host) {
    const std::string path = linux_text(typed);
    if (!path.empty() && path.front() == '/') {
      host = path;
      return dos_error::none;
    }
    DeviceName device{};
    if (parse_device_name(path, device)) return dos_error::file_not_found;
    Target target;
    if (const DosError error = resolve(path, current_drive, target); error != dos_error::none) {
      return error;
    }
    if (!target.found) return dos_error::file_not_found;
    host = target.host();
    return dos_error::none;
  }

  // Short name of the real entry `name` in a directory, as a listing would show it.
  std::string short_name_in(const std::string& dir_host, const std::string& name) {
    if (const auto listing = listing_of(dir_host)) {
      const auto found = std::lower_bound(listing->names.begin(), listing->names.end(), name);
      if (found != listing->names.end() && *found == name) {
        return listing->short_names[static_cast<std::size_t>(found - listing->names.begin())];
      }
    }
    return make_short_names({name}).front();
  }

  OpenFile* file(DosHandle handle) {
    if (handle < first_handle || handle >= first_handle + handle_slots) return nullptr;
    OpenFile& entry = files[handle - first_handle];
    return entry.used ? &entry : nullptr;
  }

  // A free handle, or none (too many open files).
  bool free_slot(DosHandle& handle) const {
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (!files[i].used) {
        handle = static_cast<DosHandle>(first_handle + i);
        return true;
      }
    }
    return false;
  }

  void install(DosHandle handle, int fd, std::unique_ptr<DeviceStream> device, OpenMode mode) {
    OpenFile& entry = files[handle - first_handle];
    entry = OpenFile{};
    entry.used = true;
    entry.fd = fd;
    entry.device = std::move(device);
    entry.mode = mode;
  }

  DosError open_device(DeviceName name, OpenMode mode, DosHandle handle) {
    std::unique_ptr<DeviceStream> stream = devices->open(name);
    if (stream == nullptr) {
      if (name != DeviceName::nul) {
        device_failure = devices->failure();
        return dos_error::not_ready;
      }
      stream = std::make_unique<NulStream>();
    }
    install(handle, -1, std::move(stream), mode);
    return dos_error::none;
  }

  DosError open_host(const std::string& path, int flags, OpenMode mode, DosHandle handle,
                     mode_t create_mode = 0666) {
    FileDescriptor fd(open_descriptor(path, flags, create_mode));
    if (fd.get() < 0) return dos_error_from_errno(errno);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) return dos_error_from_errno(errno);
    if (S_ISDIR(st.st_mode)) return dos_error::access_denied;
    install(handle, fd.release(), nullptr, mode);
    return dos_error::none;
  }

  DosError close_file(OpenFile& entry) {
    DosError result = dos_error::none;
    if (entry.device != nullptr) {
      if (!entry.device->close()) {
        device_failure = entry.device->failure();
        result = dos_error::write_fault;
      }
    } else {
      if (entry.stamp_pending) {
        const timespec times[2] = {{0, UTIME_OMIT}, {time_from_dos_stamp(entry.stamp), 0}};
        if (::futimens(entry.fd, times) != 0) result = dos_error_from_errno(errno);
      }
      if (::close(entry.fd) != 0 && result == dos_error::none && errno != EINTR) {
        result = dos_error_from_errno(errno);
      }
    }
    entry = OpenFile{};
    return result;
  }
};

Dos::Dos(std::vector<DriveMapping> drives, int current_drive, DeviceBackend& devices)
    : impl_(std::make_unique<Impl>()) {
  impl_->devices = &devices;
  impl_->user = ::geteuid();
  impl_->groups.push_back(::getegid());
  const int group_count = ::getgroups(0, nullptr);
  if (group_count > 0) {
    std::vector<gid_t> more(static_cast<std::size_t>(group_count));
    if (::getgroups(group_count, more.data()) == group_count) {
      impl_->groups.insert(impl_->groups.end(), more.begin(), more.end());
    }
  }
  for (DriveMapping& mapping : drives) {
    const int index = (mapping.letter | 0x20) - 'a';
    if (index < 0 || index >= max_drives) continue;
    Impl::Drive& drive = impl_->drives[index];
    drive.mapped = true;
    drive.root = std::move(mapping.root);
    drive.byte_limit = mapping.byte_limit;
    while (!drive.root.empty() && drive.root.back() == '/') drive.root.pop_back();
    if (drive.byte_limit != 0) {
      drive.limited_root = canonical_path(drive.root.empty() ? "/" : drive.root);
      impl_->any_limit = true;
    }
    std::string_view start = mapping.start_directory;
    // An absolute start directory is taken relative to the root it lies in.
    if (!start.empty() && start.front() == '/' &&
        start.substr(0, drive.root.size()) == drive.root) {
      start.remove_prefix(drive.root.size());
    }
    drive.current.clear();
    std::size_t begin = 0;
    while (begin <= start.size()) {
      const std::size_t end = std::min(start.find('/', begin), start.size());
      const std::string_view part = start.substr(begin, end - begin);
      if (part == "..") {
        if (!drive.current.empty()) drive.current.pop_back();
      } else if (!part.empty() && part != ".") {
        drive.current.emplace_back(part);
      }
      begin = end + 1;
    }
  }
  if (drive_mapped(current_drive)) current_drive_ = current_drive;
}

Dos::~Dos() {
  for (Impl::OpenFile& entry : impl_->files) {
    if (entry.used) impl_->close_file(entry);
  }
}

int Dos::select_drive(int drive) {
  if (drive_mapped(drive)) current_drive_ = drive;
  return logical_drive_count();
}

int Dos::logical_drive_count() const {
  int count = 0;
  for (int index = 0; index < max_drives; ++index) {
    if (impl_->drives[index].mapped) count = index + 1;
  }
  return count;
}

bool Dos::drive_mapped(int drive) const {
  return impl_->mapped(drive);
}

std::string Dos::host_directory(int drive) const {
  if (!drive_mapped(drive)) return {};
  return impl_->host_of(drive, impl_->drives[drive].current);
}

DosError Dos::get_current_directory(int drive, std::string& path) const {
  if (!drive_mapped(drive)) return dos_error::invalid_drive;
  path.clear();
  std::vector<std::string> parent;
  for (const std::string& part : impl_->drives[drive].current) {
    if (!path.empty()) path += '\\';
    path += impl_->short_name_in(impl_->host_of(drive, parent), part);
    parent.push_back(part);
  }
  return dos_error::none;
}

DosError Dos::change_directory(std::string_view typed) {
  const std::string path = linux_text(typed);
  DeviceName device{};
  if (path.empty() || parse_device_name(path, device)) return dos_error::path_not_found;
  const DosPath parsed = split_dos_path(path);
  const int drive = parsed.drive < 0 ? current_drive_ : parsed.drive;
  if (!drive_mapped(drive)) return dos_error::path_not_found;
  std::vector<std::string> parts =
      parsed.absolute ? std::vector<std::string>{} : impl_->drives[drive].current;
  if (const DosError error = impl_->walk(drive, parts, parsed.parts); error != dos_error::none) {
    return error;
  }
  impl_->drives[drive].current = std::move(parts);
  return dos_error::none;
}

DosError Dos::make_directory(std::string_view typed) {
  const std::string path = linux_text(typed);
  DeviceName device{};
  if (parse_device_name(path, device)) return dos_error::access_denied;
  Impl::Target target;
  if (const DosError error = impl_->resolve(path, current_drive_, target);
      error != dos_error::none) {
    return error;
  }
  if (target.names_directory() || target.found) return dos_error::access_denied;
  if (!valid_new_name(target.name)) return dos_error::path_not_found;
  impl_->forget_listings();
  if (::mkdir(target.host().c_str(), 0777) != 0) {
    return errno == EEXIST ? dos_error::access_denied : dos_error_from_errno(errno);
  }
  return dos_error::none;
}

DosError Dos::remove_directory(std::string_view typed) {
  const std::string path = linux_text(typed);
  DeviceName device{};
  if (parse_device_name(path, device)) return dos_error::path_not_found;
  Impl::Target target;
  if (const DosError error = impl_->resolve(path, current_drive_, target);
      error != dos_error::none) {
    return error;
  }
  if (!target.found) return dos_error::path_not_found;
  std::vector<std::string> parts = target.dir;
  if (!target.names_directory()) parts.push_back(target.name);
  struct stat st {};
  const std::string host = impl_->host_of(target.drive, parts);
  if (::lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dos_error::path_not_found;
  if (parts.empty()) return dos_error::access_denied;
  const std::vector<std::string>& current = impl_->drives[target.drive].current;
  if (parts == current) return dos_error::current_directory;
  if (parts.size() < current.size() && std::equal(parts.begin(), parts.end(), current.begin())) {
    return dos_error::access_denied;
  }
  impl_->forget_listings();
  if (::rmdir(host.c_str()) != 0) {
    return errno == EEXIST ? dos_error::access_denied : dos_error_from_errno(errno);
  }
  return dos_error::none;
}

DosError Dos::find_first(std::string_view typed, std::uint8_t attr_mask, FindData& data) {
  data.pending.clear();
  data.next = 0;
  const std::string pattern = linux_text(typed);
  const DosPath parsed = split_dos_path(pattern);
  const int drive = parsed.drive < 0 ? current_drive_ : parsed.drive;
  if (!drive_mapped(drive)) return dos_error::path_not_found;
  std::vector<std::string_view> steps = parsed.parts;
  if (steps.empty() || parsed.trailing_separator) return dos_error::no_more_files;
  const std::string_view name = steps.back();
  steps.pop_back();
  std::vector<std::string> parts =
      parsed.absolute ? std::vector<std::string>{} : impl_->drives[drive].current;
  if (const DosError error = impl_->walk(drive, parts, steps); error != dos_error::none) {
    return error;
  }
  const std::string dir_host = impl_->host_of(drive, parts);
  const auto listing = impl_->listing_of(dir_host);
  if (listing == nullptr) return dos_error::path_not_found;
  FileDescriptor dir(::open(dir_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return dos_error::path_not_found;

  const std::uint8_t hidden_bits = dos_attr::hidden | dos_attr::system | dos_attr::directory;
  // Files of one directory often share their second; localtime is not cheap.
  std::time_t last_time = -1;
  DosStamp last_stamp;
  const auto add = [&](const std::string& real, const std::string& short_name, bool dot_entry) {
    struct stat st {};
    if (::fstatat(dir.get(), real.c_str(), &st, 0) != 0 &&
        ::fstatat(dir.get(), real.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      return;  // gone since the listing was read
    }
    const std::uint8_t attr = dot_entry ? dos_attr::directory : impl_->attributes_of(st, real);
    if ((attr & hidden_bits & ~attr_mask) != 0) return;
    if (st.st_mtime != last_time) {
      last_time = st.st_mtime;
      last_stamp = dos_stamp_from_time(last_time);
    }
    SearchEntry& entry = data.pending.emplace_back();
    entry.short_name = short_name;
    entry.attr = attr;
    entry.stamp = last_stamp;
    entry.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  };

  const bool wildcards = has_wildcards(name);
  // DOS lists "." and ".." in every directory but the root.
  if (!parts.empty()) {
    for (const std::string dot : {".", ".."}) {
      if (wildcards ? match_dos_pattern(name, dot) : name == dot) add(dot, dot, true);
    }
  }
  if (wildcards) {
    data.pending.reserve(listing->names.size() + 2);
    for (std::size_t i = 0; i < listing->names.size(); ++i) {
      if (match_dos_pattern(name, listing->short_names[i])) {
        add(listing->names[i], listing->short_names[i], false);
      }
    }
  } else if (!is_dot_part(name) && valid_lookup_name(name)) {
    const std::ptrdiff_t index = Impl::find_in_listing(*listing, name);
    if (index >= 0) {
      const auto at = static_cast<std::size_t>(index);
      add(listing->names[at], listing->short_names[at], false);
    }
  }
  if (data.pending.empty()) return wildcards ? dos_error::no_more_files : dos_error::file_not_found;
  return find_next(data);
}

DosError Dos::find_next(FindData& data) {
  if (data.next >= data.pending.size()) {
    data.pending.clear();
    data.next = 0;
    return dos_error::no_more_files;
  }
  SearchEntry& entry = data.pending[data.next++];
  data.attr = entry.attr;
  data.stamp = entry.stamp;
  data.size = entry.size;
  data.name = std::move(entry.short_name);
  return dos_error::none;
}

DosError Dos::get_attributes(const HostPath& path, std::uint8_t& attr) {
  return impl_->attributes_at(path.path, base_name(path.path), attr);
}

DosError Dos::get_attributes(std::string_view typed, std::uint8_t& attr) {
  const std::string path = linux_text(typed);
  if (!path.empty() && path.front() == '/') return get_attributes(HostPath{path}, attr);
  DeviceName device{};
  if (parse_device_name(path, device)) return dos_error::file_not_found;
  Impl::Target target;
  if (const DosError error = impl_->resolve(path, current_drive_, target);
      error != dos_error::none) {
    return error;
  }
  if (!target.found) return dos_error::file_not_found;
  if (target.names_directory()) {
    // The root, "." and "..": plain directories, whatever their names on disk.
    struct stat st {};
    if (::stat(target.dir_host.c_str(), &st) != 0) return dos_error_from_errno(errno);
    attr = dos_attr::directory;
    return dos_error::none;
  }
  return impl_->attributes_at(target.host(), target.name, attr);
}

namespace {

int open_flags(OpenMode mode) {
  return mode == OpenMode::read ? O_RDONLY : mode == OpenMode::write ? O_WRONLY : O_RDWR;
}

}  // namespace

DosError Dos::open(const HostPath& path, OpenMode mode, DosHandle& handle) {
  impl_->device_failure.clear();
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  const DosError error = impl_->open_host(path.path, open_flags(mode), mode, slot);
  if (error != dos_error::none) return error;
  impl_->files[slot - first_handle].limit_drive = impl_->limit_of(path.path);
  handle = slot;
  return dos_error::none;
}

DosError Dos::open(std::string_view typed, OpenMode mode, DosHandle& handle) {
  impl_->device_failure.clear();
  const std::string path = linux_text(typed);
  if (!path.empty() && path.front() == '/') return open(HostPath{path}, mode, handle);
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  const int flags = open_flags(mode);
  DosError error = dos_error::none;
  DeviceName device{};
  if (parse_device_name(path, device)) {
    error = impl_->open_device(device, mode, slot);
  } else {
    Impl::Target target;
    error = impl_->resolve(path, current_drive_, target);
    if (error == dos_error::none && !target.found) error = dos_error::file_not_found;
    if (error == dos_error::none && target.names_directory()) error = dos_error::access_denied;
    std::uint8_t attr = 0;
    struct stat st {};
    if (error == dos_error::none)
      error = impl_->attributes_at(target.host(), target.name, attr, &st);
    if (error == dos_error::none && !S_ISREG(st.st_mode)) error = dos_error::access_denied;
    if (error == dos_error::none && mode != OpenMode::read && (attr & dos_attr::read_only) != 0) {
      error = dos_error::access_denied;
    }
    if (error == dos_error::none) error = impl_->open_host(target.host(), flags, mode, slot);
    if (error == dos_error::none) {
      impl_->files[slot - first_handle].limit_drive = impl_->limit_of(target.host());
    }
  }
  if (error == dos_error::none) handle = slot;
  return error;
}

DosError Dos::create(const HostPath& path, std::uint8_t attr, DosHandle& handle) {
  impl_->device_failure.clear();
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  const mode_t create_mode = (attr & dos_attr::read_only) != 0 ? 0444 : 0666;
  struct stat st {};
  if (::stat(path.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !impl_->user_can_write(st)) {
    return dos_error::access_denied;
  }
  impl_->forget_listings();
  const DosError error =
      impl_->open_host(path.path, O_WRONLY | O_CREAT | O_TRUNC, OpenMode::write, slot, create_mode);
  if (error != dos_error::none) return error;
  impl_->files[slot - first_handle].limit_drive = impl_->limit_of(path.path);
  handle = slot;
  return dos_error::none;
}

DosError Dos::create(std::string_view typed, std::uint8_t attr, DosHandle& handle) {
  impl_->device_failure.clear();
  const std::string path = linux_text(typed);
  if (!path.empty() && path.front() == '/') return create(HostPath{path}, attr, handle);
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  const mode_t create_mode = (attr & dos_attr::read_only) != 0 ? 0444 : 0666;
  DosError error = dos_error::none;
  DeviceName device{};
  if (parse_device_name(path, device)) {
    error = impl_->open_device(device, OpenMode::write, slot);
  } else {
    Impl::Target target;
    error = impl_->resolve(path, current_drive_, target);
    if (error == dos_error::none && target.names_directory()) error = dos_error::access_denied;
    if (error == dos_error::none && target.found) {
      std::uint8_t old_attr = 0;
      struct stat st {};
      error = impl_->attributes_at(target.host(), target.name, old_attr, &st);
      if (error == dos_error::none &&
          (!S_ISREG(st.st_mode) || (old_attr & dos_attr::read_only) != 0)) {
        error = dos_error::access_denied;
      }
      if (error == dos_error::none) {
        error = impl_->open_host(target.host(), O_RDWR | O_TRUNC, OpenMode::read_write, slot);
      }
    } else if (error == dos_error::none) {
      if (!valid_new_name(target.name)) return dos_error::path_not_found;
      impl_->forget_listings();
      error = impl_->open_host(target.host(), O_RDWR | O_CREAT | O_EXCL, OpenMode::read_write, slot,
                               create_mode);
      if (error == dos_error::file_exists) error = dos_error::access_denied;
    }
    if (error == dos_error::none) {
      impl_->files[slot - first_handle].limit_drive = impl_->limit_of(target.host());
    }
  }
  if (error == dos_error::none) handle = slot;
  return error;
}

DosError Dos::read(DosHandle handle, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  Impl::OpenFile* entry = impl_->file(handle);
  if (entry == nullptr) return dos_error::invalid_handle;
  if (entry->mode == OpenMode::write) return dos_error::access_denied;
  if (entry->device != nullptr) return dos_error::none;  // devices are written only
  auto* bytes = static_cast<std::uint8_t*>(buffer);
  while (done < count) {
    const ssize_t got = ::read(entry->fd, bytes + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return dos_error_from_errno(errno);
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return dos_error::none;
}

DosError Dos::write(DosHandle handle, const void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  Impl::OpenFile* entry = impl_->file(handle);
  if (entry == nullptr) return dos_error::invalid_handle;
  if (entry->mode == OpenMode::read) return dos_error::access_denied;
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  if (entry->device != nullptr) {
    if (count > 0 && !entry->device->write(bytes, count)) {
      impl_->device_failure = entry->device->failure();
      return dos_error::write_fault;
    }
    done = count;
    return dos_error::none;
  }
  count = impl_->writable_count(*entry, count);
  while (done < count) {
    const ssize_t put = ::write(entry->fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;
    if (put < 0) return dos_error_from_errno(errno);
    if (put == 0) break;
    done += static_cast<std::size_t>(put);
  }
  return dos_error::none;
}

TransferResult Dos::transfer(DosHandle from, DosHandle to, std::size_t count) {
  TransferResult result;
  Impl::OpenFile* source = impl_->file(from);
  Impl::OpenFile* target = impl_->file(to);
  if (source == nullptr || source->mode == OpenMode::write) {
    result.read_error = source == nullptr ? dos_error::invalid_handle : dos_error::access_denied;
    return result;
  }
  if (target == nullptr || target->mode == OpenMode::read) {
    result.write_error = target == nullptr ? dos_error::invalid_handle : dos_error::access_denied;
    return result;
  }
  std::uint64_t room = 0;
  if (source->device == nullptr && target->device == nullptr && !target->no_direct_copy &&
      !(target->limit_drive >= 0 && impl_->room_left(target->limit_drive, room))) {
    while (result.read < count) {
      const ssize_t moved =
          ::copy_file_range(source->fd, nullptr, target->fd, nullptr, count - result.read, 0);
      if (moved < 0 && errno == EINTR) continue;
      if (moved == 0) return result;  // the end of the source
      if (moved < 0) {
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
          target->no_direct_copy = true;
        }
        break;
      }
      result.read += static_cast<std::size_t>(moved);
      result.written += static_cast<std::size_t>(moved);
    }
    if (result.read == count) return result;
  }
  // The rest through a buffer: a failed read is told from a failed write, and a full disk gives
  // a short count.
  std::vector<std::uint8_t> buffer(std::min<std::size_t>(count - result.read, 65536));
  while (result.read < count) {
    std::size_t got = 0;
    result.read_error =
        read(from, buffer.data(), std::min(buffer.size(), count - result.read), got);
    result.read += got;
    if (result.read_error != dos_error::none || got == 0) break;
    std::size_t put = 0;
    result.write_error = write(to, buffer.data(), got, put);
    result.written += put;
    if (result.write_error != dos_error::none || put < got) break;
  }
  return result;
}

DosError Dos::seek(DosHandle handle, std::int64_t offset, SeekOrigin origin,
                   std::uint64_t& position) {
  position = 0;
  Impl::OpenFile* entry = impl_->file(handle);
  if (entry == nullptr) return dos_error::invalid_handle;
  if (entry->device != nullptr) return dos_error::none;
  const int whence = origin == SeekOrigin::start     ? SEEK_SET
                     : origin == SeekOrigin::current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t result = ::lseek(entry->fd, static_cast<off_t>(offset), whence);
  if (result < 0) return errno == ESPIPE ? dos_error::none : dos_error_from_errno(errno);
  position = static_cast<std::uint64_t>(result);
  return dos_error::none;
}

DosError Dos::close(DosHandle handle) {
  Impl::OpenFile* entry = impl_->file(handle);
  if (entry == nullptr) return dos_error::invalid_handle;
  return impl_->close_file(*entry);
}

DosError Dos::get_file_stamp(DosHandle handle, DosStamp& stamp) {
  Impl::OpenFile* entry = impl_->file(handle);
  if (entry == nullptr) return dos_error::invalid_handle;
  if (entry->device != nullptr) return dos_error::invalid_function;
  if (entry->stamp_pending) {
    stamp = entry->stamp;
    return dos_error::none;
  }
  struct stat st {};
  if (::fstat(entry->fd, &st) != 0) return dos_error_from_errno(errno);
  stamp = dos_stamp_from_time(st.st_mtime);
  return dos_error::none;
}

DosError Dos::set_file_stamp(DosHandle handle, DosStamp stamp) {
  Impl::OpenFile* entry = impl_->file(handle);
  if (entry == nullptr) return dos_error::invalid_handle;
  if (entry->device != nullptr) return dos_error::none;
  entry->stamp_pending = true;
  entry->stamp = stamp;
  return dos_error::none;
}

std::size_t Dos::open_handle_count() const {
  return static_cast<std::size_t>(std::count_if(impl_->files.begin(), impl_->files.end(),
                                                [](const Impl::OpenFile& f) { return f.used; }));
}

DosError Dos::delete_file(const HostPath& path) {
  struct stat st {};
  if (::lstat(path.path.c_str(), &st) != 0) return dos_error_from_errno(errno);
  if (S_ISDIR(st.st_mode)) return dos_error::access_denied;
  if (S_ISREG(st.st_mode) && !impl_->user_can_write(st)) return dos_error::access_denied;
  impl_->forget_listings();
  if (::unlink(path.path.c_str()) != 0) return dos_error_from_errno(errno);
  return dos_error::none;
}

DosError Dos::delete_file(std::string_view typed) {
  const std::string path = linux_text(typed);
  DeviceName device{};
  if (parse_device_name(path, device)) return dos_error::access_denied;
  Impl::Target target;
  if (const DosError error = impl_->resolve(path, current_drive_, target);
      error != dos_error::none) {
    return error;
  }
  if (!target.found) return dos_error::file_not_found;
  if (target.names_directory()) return dos_error::access_denied;
  return delete_file(HostPath{target.host()});
}

DosError Dos::same_file(std::string_view a, std::string_view b, bool& same) {
  same = false;
  std::string host;
  if (const DosError error = impl_->existing_host(b, current_drive_, host);
      error != dos_error::none) {
    return error;
  }
  return same_file(a, HostPath{host}, same);
}

DosError Dos::same_file(std::string_view a, const HostPath& b, bool& same) {
  same = false;
  std::string host;
  if (const DosError error = impl_->existing_host(a, current_drive_, host);
      error != dos_error::none) {
    return error;
  }
  struct stat first {};
  struct stat second {};
  if (::stat(host.c_str(), &first) != 0 || ::stat(b.path.c_str(), &second) != 0) {
    return dos_error_from_errno(errno);
  }
  same = first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return dos_error::none;
}

DosError Dos::rename(std::string_view typed_from, std::string_view typed_to) {
  const std::string to = linux_text(typed_to);
  DeviceName device{};
  if (parse_device_name(to, device)) return dos_error::access_denied;
  Impl::Target source;
  if (const DosError error = impl_->movable_source(typed_from, current_drive_, source);
      error != dos_error::none) {
    return error;
  }
  Impl::Target target;
  if (const DosError error = impl_->resolve(to, current_drive_, target); error != dos_error::none) {
    return error;
  }
  if (target.drive != source.drive) return dos_error::not_same_device;
  if (target.names_directory() || target.found) return dos_error::access_denied;
  if (!valid_new_name(target.name)) return dos_error::path_not_found;
  return impl_->move_entry(source, target.host());
}

DosError Dos::rename(std::string_view typed_from, const HostPath& to) {
  Impl::Target source;
  if (const DosError error = impl_->movable_source(typed_from, current_drive_, source);
      error != dos_error::none) {
    return error;
  }
  // A move that cannot fit says so before anything is said of a file already there.
  if (!impl_->move_fits(source.host(), to.path)) return dos_error::disk_full;
  if (struct stat st{}; ::lstat(to.path.c_str(), &st) == 0) return dos_error::access_denied;
  if (!valid_new_name(base_name(to.path))) return dos_error::path_not_found;
  return impl_->move_entry(source, to.path);
}

DosError Dos::free_space(int drive, DiskSpace& space) const {
  if (!drive_mapped(drive)) return dos_error::invalid_drive;
  // The current directory's file system, or the drive's when that directory has gone.
  if (impl_->space_at(host_directory(drive), space) == dos_error::none) return dos_error::none;
  return impl_->space_at(impl_->host_of(drive, {}), space);
}

DosError Dos::free_space(std::string_view typed, DiskSpace& space) {
  const std::string path = linux_text(typed);
  if (!path.empty() && path.front() == '/') return impl_->space_at(path, space);
  Impl::Target target;
  if (const DosError error = impl_->resolve(path, current_drive_, target);
      error != dos_error::none) {
    return error;
  }
  return impl_->space_at(target.found ? target.host() : target.dir_host, space);
}

DosError Dos::host_path(std::string_view typed, std::string& result) const {
  const std::string path = linux_text(typed);
  if (!path.empty() && path.front() == '/') {
    result = path;
    return dos_error::none;
  }
  Impl::Target target;
  if (const DosError error = impl_->resolve(path, current_drive_, target);
      error != dos_error::none) {
    return error;
  }
  result = target.host();
  return dos_error::none;
}

std::vector<PrinterQueue> Dos::printer_queues() {
  std::vector<PrinterQueue> queues = impl_->devices->queues();
  impl_->device_failure = queues.empty() ? impl_->devices->failure() : std::string();
  return queues;
}

DosError Dos::open_queue(std::string_view queue, DosHandle& handle) {
  impl_->device_failure.clear();
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  std::unique_ptr<DeviceStream> stream = impl_->devices->open_queue(std::string(queue));
  if (stream == nullptr) {
    impl_->device_failure = impl_->devices->failure();
    return dos_error::not_ready;
  }
  impl_->install(slot, -1, std::move(stream), OpenMode::write);
  handle = slot;
  return dos_error::none;
}

const std::string& Dos::device_failure() const {
  return impl_->device_failure;
}

}  // namespace lorvane::platform
