#pragma once
// What the DOS services share behind `Dos`: the drive and handle tables, the directory listings
// with their short names, and the path helpers. Each service is defined in a dos_*.cpp file of
// its own beside this one, as the groups below say.

#include <sys/stat.h>
#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/short_names.h"

namespace lorvane::platform {

namespace dos_internal {

inline constexpr int max_drives = 26;
// DOS gives a program 20 handles and keeps the first five for itself.
inline constexpr DosHandle first_handle = 5;
inline constexpr std::size_t handle_slots = 15;

// Typed text in code page 437 as Linux spells it: each byte from 0x80 up becomes the UTF-8 form
// of its character; ASCII and control bytes stay as they are.
std::string linux_text(std::string_view typed);

bool is_dot_part(std::string_view part);

// A name that may be given to a new file or directory.
bool valid_new_name(std::string_view name);

// A typed path component that can name an existing entry.
bool valid_lookup_name(std::string_view name);

struct DosPath {
  int drive = -1;  // -1: the current drive
  bool absolute = false;
  bool trailing_separator = false;
  std::vector<std::string_view> parts;
};

DosPath split_dos_path(std::string_view path);

std::string base_name(std::string_view path);

// A path with its links and dots resolved, as far as it exists.
std::string canonical_path(const std::string& path);

// The directory a Linux path lies in ("/" for the root and for a bare name's).
std::string parent_of(const std::string& path);

// The bytes a file takes on its disk: its blocks, never more than its length. A sparse file
// holds less than its length, and its room is what replacing it gives back.
std::uint64_t held_bytes(const struct stat& st);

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
int open_descriptor(const std::string& path, int flags, mode_t mode = 0666);

}  // namespace dos_internal

// Only the DOS service files include this header; they use the helpers as their own.
using namespace dos_internal;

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

  std::string host_of(int drive, const std::vector<std::string>& parts) const;

  bool mapped(int drive) const { return drive >= 0 && drive < max_drives && drives[drive].mapped; }

  // Attributes: dos_attributes.cpp.
  bool user_can_write(const struct stat& st) const;
  std::uint8_t attributes_of(const struct stat& st, std::string_view name) const;
  // Attributes of an existing path, following a link; a link that leads nowhere is a system
  // entry.
  DosError attributes_at(const std::string& path, std::string_view name, std::uint8_t& attr,
                         struct stat* out = nullptr) const;

  void forget_listings() { listings.clear(); }

  // Free space and byte limits: dos_space.cpp.
  // Bytes the regular files below a drive's root hold together (`held_bytes`).
  std::uint64_t bytes_used(int drive) const;
  // The drive with a byte limit whose root holds the Linux path (the innermost), or -1.
  int limit_of(const std::string& host) const;
  // The space of the file system that holds a Linux path, within the byte limit there.
  DosError space_at(const std::string& host, DiskSpace& space) const;
  // What a drive's byte limit leaves, or nothing to say when it has none.
  bool room_left(int drive, std::uint64_t& room) const;
  // The part of a write that the drive's byte limit lets through: bytes that lengthen the file
  // count against it, and every byte written into a sparse one.
  std::size_t writable_count(const OpenFile& entry, std::size_t count) const;
  // Whether `size` bytes fit at a Linux path, what a regular file there holds counted as room
  // (a link there is replaced itself, and frees nothing).
  DosError room_for(const std::string& host, std::uint64_t size, bool& fits) const;

  // Listings and short names: dos_listings.cpp.
  std::shared_ptr<const Listing> listing_of(const std::string& dir_host);
  // "NAME." is how DOS writes a name without extension.
  static std::string_view without_closing_dot(std::string_view name);
  // The entry a typed name means: the entry shown under that short name, else the real name as
  // typed, else a real name in any case. Answers the position in the listing, or -1.
  static std::ptrdiff_t find_in_listing(const Listing& listing, std::string_view typed);
  // Finds the real name of `typed` in a directory; false when there is none.
  bool find_entry(const std::string& dir_host, std::string_view typed, std::string& real);
  // Short name of the real entry `name` in a directory, as a listing would show it.
  std::string short_name_in(const std::string& dir_host, const std::string& name);

  // Paths: dos_paths.cpp.
  // Walks directory parts from `parts` (real names below the drive root); ".." never climbs
  // above the root.
  DosError walk(int drive, std::vector<std::string>& parts,
                const std::vector<std::string_view>& steps);
  DosError resolve(std::string_view path, int current_drive, Target& target);
  // The Linux path of an existing entry named by a typed path.
  DosError existing_host(std::string_view typed, int current_drive, std::string& host);

  // Deleting and moving: dos_entries.cpp.
  // The entry a rename takes: it exists, and it is neither the current directory of its drive
  // nor one above it.
  DosError movable_source(std::string_view typed, int current_drive, Target& source);
  // Whether an entry moved to a Linux path fits there: within its file system (and its byte
  // limit) always; onto another one, a file must fit into the room there, what a file it
  // replaces holds counted as room.
  bool move_fits(const std::string& from_host, const std::string& to_host) const;
  // Moves an entry to a Linux path where nothing is. Onto another file system a file is copied
  // and then removed, when it fits there.
  DosError move_entry(const Target& source, const std::string& to_host);

  // Handles: dos_handles.cpp.
  OpenFile* file(DosHandle handle);
  // A free handle, or none (too many open files).
  bool free_slot(DosHandle& handle) const;
  void install(DosHandle handle, int fd, std::unique_ptr<DeviceStream> device, OpenMode mode);
  DosError open_host(const std::string& path, int flags, OpenMode mode, DosHandle handle,
                     mode_t create_mode = 0666);
  DosError close_file(OpenFile& entry);

  // Devices: dos_devices.cpp.
  DosError open_device(DeviceName name, OpenMode mode, DosHandle handle);
};

}  // namespace lorvane::platform
