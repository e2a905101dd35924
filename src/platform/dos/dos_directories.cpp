// The current directory of each drive; making and removing directories.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_impl.h"

namespace lorvane::platform {

// The parts are joined without a drive letter or a leading backslash, so the root gives an empty
// path. `parent` grows by one part at each step, so each short name is looked up in the directory
// that holds it.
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
  // A device name such as NUL can never be a directory to change to.
  if (path.empty() || parse_device_name(path, device)) return dos_error::path_not_found;
  const DosPath parsed = split_dos_path(path);
  // A drive of -1 from split_dos_path means the current drive.
  const int drive = parsed.drive < 0 ? current_drive_ : parsed.drive;
  if (!drive_mapped(drive)) return dos_error::path_not_found;
  // An absolute path walks from the root, and a relative one from the drive's current directory.
  std::vector<std::string> parts =
      parsed.absolute ? std::vector<std::string>{} : impl_->drives[drive].current;
  // The walk works on a copy, so the drive's current directory changes only when every step
  // succeeds.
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
  // An entry that already exists, or a path that names a directory itself, is refused as
  // access_denied.
  if (target.names_directory() || target.found) return dos_error::access_denied;
  if (!valid_new_name(target.name)) return dos_error::path_not_found;
  // Cached listings are dropped before the change, so the next lookup sees the new entry.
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
  // These are the full real parts below the root. A target that names a directory already has that
  // directory in `dir`.
  std::vector<std::string> parts = target.dir;
  if (!target.names_directory()) parts.push_back(target.name);
  struct stat st {};
  const std::string host = impl_->host_of(target.drive, parts);
  // lstat keeps a link to a directory from being taken for a directory.
  if (::lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return dos_error::path_not_found;
  // Empty parts name the drive root, which cannot be removed.
  if (parts.empty()) return dos_error::access_denied;
  const std::vector<std::string>& current = impl_->drives[target.drive].current;
  // The current directory gives current_directory, and any directory above it gives access_denied.
  // For example, with current {A,B} and parts {A}, the size is 1 < 2 and the prefix matches, so
  // the answer is access_denied.
  if (parts == current) return dos_error::current_directory;
  if (parts.size() < current.size() && std::equal(parts.begin(), parts.end(), current.begin())) {
    return dos_error::access_denied;
  }
  impl_->forget_listings();
  if (::rmdir(host.c_str()) != 0) {
    // rmdir may report a non-empty directory as EEXIST, which maps to access_denied. Other errors
    // go through dos_error_from_errno.
    return errno == EEXIST ? dos_error::access_denied : dos_error_from_errno(errno);
  }
  return dos_error::none;
}

}  // namespace lorvane::platform
