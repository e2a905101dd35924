// Deleting, comparing and renaming (moving) directory entries.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_impl.h"

namespace lorvane::platform {

std::string dos_internal::parent_of(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  // For example, "/a/b" gives "/a", "/a" gives "/" (its slash is at 0), and "name" gives "/".
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

namespace {

// Moves a regular file to another file system: copy with its mode and times,
// then remove the original. A failed copy leaves nothing behind.
DosError move_file_across(const std::string& from, const std::string& to) {
  FileDescriptor source(open_descriptor(from, O_RDONLY));
  if (source.get() < 0) return dos_error_from_errno(errno);
  struct stat st {};
  if (::fstat(source.get(), &st) != 0) return dos_error_from_errno(errno);
  // Directories, FIFOs and other non-regular sources are not copied.
  if (!S_ISREG(st.st_mode)) return dos_error::not_same_device;
  // O_EXCL keeps an existing destination from being overwritten. The copy takes the source's
  // permission bits.
  FileDescriptor target(open_descriptor(to, O_WRONLY | O_CREAT | O_EXCL, st.st_mode & 07777));
  if (target.get() < 0)
    return errno == EEXIST ? dos_error::access_denied : dos_error_from_errno(errno);
  // Each failure after the destination exists removes the partial copy, so only the original
  // remains.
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
      // A write that returns 0 is treated as ENOSPC, so the loop cannot spin without progress.
      if (put <= 0) return fail(put < 0 ? errno : ENOSPC);
      written += put;
    }
  }
  // The times are set before the close. The result of futimens is not checked.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  ::futimens(target.get(), times);
  // release() hands the descriptor to close, so FileDescriptor does not close it again. A failing
  // close still removes the copy.
  if (::close(target.release()) != 0) return fail(errno);
  // If the source cannot be removed, the copy is removed instead, so the file never exists twice.
  if (::unlink(from.c_str()) != 0) return fail(errno);
  return dos_error::none;
}

}  // namespace

DosError Dos::Impl::movable_source(std::string_view typed, int current_drive, Target& source) {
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
  // A moved path that is a prefix of the current one names the current directory or a directory
  // above it. For example, with current {DOCS,OLD} and moved {DOCS}, the size is 1 <= 2 and the
  // prefix matches, so the answer is access_denied.
  if (moved.size() <= current.size() && std::equal(moved.begin(), moved.end(), current.begin())) {
    return dos_error::access_denied;
  }
  return dos_error::none;
}

bool Dos::Impl::move_fits(const std::string& from_host, const std::string& to_host) const {
  struct stat st {};
  // There is nothing to measure for a missing or non-regular source. Answering true lets the move
  // itself report what happens.
  if (::stat(from_host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
  const std::string to_dir = parent_of(to_host);
  struct stat dir {};
  // The same byte-limit drive (both -1 included) and the same device mean a plain rename, which
  // needs no new room.
  if (limit_of(to_dir) == limit_of(parent_of(from_host)) && ::stat(to_dir.c_str(), &dir) == 0 &&
      dir.st_dev == st.st_dev) {
    return true;
  }
  // A file it replaces is removed before the move: what that file holds is room.
  bool fits = false;
  // A room_for error counts as fitting, and the move then reports its own error.
  return room_for(to_host, static_cast<std::uint64_t>(st.st_size), fits) != dos_error::none || fits;
}

// The caller must have made sure nothing exists at `to_host`. Listings are dropped before any
// change.
DosError Dos::Impl::move_entry(const Target& source, const std::string& to_host) {
  const std::string from_host = source.host();
  if (!move_fits(from_host, to_host)) return dos_error::disk_full;
  forget_listings();
  // A rename is tried only when both parents fall under the same byte-limit drive. Otherwise the
  // file is always copied and then removed.
  if (limit_of(parent_of(to_host)) == limit_of(parent_of(from_host))) {
    // RENAME_NOREPLACE fails with EEXIST rather than replacing an entry.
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
    // EXDEV means another file system, so the copy below is tried. A directory there comes back as
    // not_same_device.
    if (error_number != EXDEV) {
      // EINVAL: a directory into itself.
      return error_number == EEXIST || error_number == EINVAL ? dos_error::access_denied
                                                              : dos_error_from_errno(error_number);
    }
  }
  return move_file_across(from_host, to_host);
}

// lstat makes a link be removed itself rather than its target. The user's write permission is
// checked only for regular files.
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
  // Device names, and paths that end in a directory, cannot be deleted.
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
  // `b` is resolved first, so an error in `b` is returned before `a` is looked at.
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
  // The same device and inode mean one file, so two links to it, or two names for it through
  // different drives, compare equal. stat follows links on both sides.
  same = first.st_dev == second.st_dev && first.st_ino == second.st_ino;
  return dos_error::none;
}

DosError Dos::rename(std::string_view typed_from, std::string_view typed_to) {
  const std::string to = linux_text(typed_to);
  DeviceName device{};
  // The destination is checked for a device name before the source is resolved, so that error
  // comes first.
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
  // A rename never crosses drives, even when both drives lie on one file system.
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
  // lstat makes even a link that leads nowhere count as an entry already there.
  if (struct stat st{}; ::lstat(to.path.c_str(), &st) == 0) return dos_error::access_denied;
  // The last component of the Linux path must still be a valid new DOS name.
  if (!valid_new_name(base_name(to.path))) return dos_error::path_not_found;
  return impl_->move_entry(source, to.path);
}

}  // namespace lorvane::platform
