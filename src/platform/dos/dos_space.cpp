// Free space and the byte limits of drives.

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/dos/dos_impl.h"

namespace lorvane::platform {

namespace {

// Whether `path` is `root` or lies below it; both absolute, without a trailing '/'.
bool lies_in(const std::string& path, const std::string& root) {
  // Every path lies in "/". Otherwise the prefix must end at a '/' or at the path's end, so
  // "/srv/games" lies in "/srv" but "/srvx" does not.
  if (root == "/") return true;
  return path.compare(0, root.size(), root) == 0 &&
         (path.size() == root.size() || path[root.size()] == '/');
}

}  // namespace

// Counts the bytes a file really takes: its length, or less when holes leave blocks unallocated,
// with st_blocks in 512-byte units. A 1 MiB file holding 8 blocks counts as 4096.
std::uint64_t dos_internal::held_bytes(const struct stat& st) {
  const auto length = static_cast<std::uint64_t>(st.st_size);
  return std::min(length, static_cast<std::uint64_t>(st.st_blocks) * 512);
}

// Sums held_bytes over every regular file under the drive root, recomputed on each call. Symbolic
// links are not followed and unreadable directories are skipped; an iteration error ends the walk
// with what was counted so far.
std::uint64_t Dos::Impl::bytes_used(int drive) const {
  std::uint64_t used = 0;
  std::error_code error;
  const std::string root = host_of(drive, {});
  for (std::filesystem::recursive_directory_iterator
           it(root, std::filesystem::directory_options::skip_permission_denied, error),
       end;
       !error && it != end; it.increment(error)) {
    struct stat st {};
    if (::lstat(it->path().c_str(), &st) == 0 && S_ISREG(st.st_mode)) used += held_bytes(st);
  }
  return used;
}

// Returns the limited drive whose root holds the resolved path, or -1 when none does, and the
// longest root wins. With limited roots "/srv" and "/srv/games", "/srv/games/a" belongs to the
// second.
int Dos::Impl::limit_of(const std::string& host) const {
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

DosError Dos::Impl::space_at(const std::string& host, DiskSpace& space) const {
  struct statvfs info {};
  if (::statvfs(host.c_str(), &info) != 0) return dos_error_from_errno(errno);
  // f_bavail is the space an unprivileged process may use, counted in f_frsize units.
  space.free_bytes = static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
  space.total_bytes = static_cast<std::uint64_t>(info.f_blocks) * info.f_frsize;
  const int drive = limit_of(host);
  // Under a limited root, free and total space are both capped by the drive's limit.
  if (std::uint64_t room = 0; room_left(drive, room)) {
    space.free_bytes = std::min(space.free_bytes, room);
    space.total_bytes = std::min(space.total_bytes, drives[drive].byte_limit);
  }
  return dos_error::none;
}

// Returns false for an unmapped or unlimited drive. Otherwise room is the limit minus what the
// drive holds now, or 0 when it is already over.
bool Dos::Impl::room_left(int drive, std::uint64_t& room) const {
  if (!mapped(drive) || drives[drive].byte_limit == 0) return false;
  const std::uint64_t used = bytes_used(drive);
  room = used < drives[drive].byte_limit ? drives[drive].byte_limit - used : 0;
  return true;
}

// Returns how many of count bytes may be written under the file's drive limit; a file with no
// limit gets them all. A fully held 1000-byte file at position 900 writing 300 bytes grows by 200;
// with a room of 50 that is 150 too many, so 150 bytes are allowed.
std::size_t Dos::Impl::writable_count(const OpenFile& entry, std::size_t count) const {
  std::uint64_t room = 0;
  if (entry.limit_drive < 0 || !room_left(entry.limit_drive, room)) return count;
  struct stat st {};
  const off_t position = ::lseek(entry.fd, 0, SEEK_CUR);
  if (::fstat(entry.fd, &st) != 0 || position < 0) return count;
  const auto end = static_cast<std::uint64_t>(position) + count;
  const auto size = static_cast<std::uint64_t>(st.st_size);
  // Where a sparse file's holes lie is not known here: all of the write may fill them.
  const std::uint64_t growth = held_bytes(st) < size ? count : end > size ? end - size : 0;
  if (growth <= room) return count;
  const std::uint64_t over = growth - room;
  return over >= count ? 0 : count - static_cast<std::size_t>(over);
}

// Decides whether size bytes fit at host. An existing regular file there would be replaced, so
// what it holds counts as free, and space is measured at the file itself; otherwise it is measured
// at the parent.
DosError Dos::Impl::room_for(const std::string& host, std::uint64_t size, bool& fits) const {
  fits = false;
  struct stat st {};
  const bool replaced = ::lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
  DiskSpace space;
  if (const DosError error = space_at(replaced ? host : parent_of(host), space);
      error != dos_error::none) {
    return error;
  }
  fits = size <= space.free_bytes + (replaced ? held_bytes(st) : 0);
  return dos_error::none;
}

DosError Dos::free_space(int drive, DiskSpace& space) const {
  if (!drive_mapped(drive)) return dos_error::invalid_drive;
  // The current directory's file system, or the drive's when that directory has gone.
  if (impl_->space_at(host_directory(drive), space) == dos_error::none) return dos_error::none;
  return impl_->space_at(impl_->host_of(drive, {}), space);
}

// A typed path is resolved as a DOS path unless it already starts with '/'. When the final name is
// missing, its directory is measured.
DosError Dos::free_space(std::string_view typed, DiskSpace& space) {
  const std::string path = linux_text(typed);
  std::string host = path;
  if (path.empty() || path.front() != '/') {
    Impl::Target target;
    if (const DosError error = impl_->resolve(path, current_drive_, target);
        error != dos_error::none) {
      return error;
    }
    host = target.found ? target.host() : target.dir_host;
  }
  if (const DosError error = impl_->space_at(host, space); error != dos_error::none) return error;
  // A file created in its place gets what it holds back.
  if (struct stat st{}; ::stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
    space.free_bytes += held_bytes(st);
  }
  return dos_error::none;
}

}  // namespace lorvane::platform
