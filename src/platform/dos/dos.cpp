// Construction of the DOS services, the drive table and the error codes.

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_impl.h"

namespace lorvane::platform {

// Several errno values fold into one DOS code; 0 gives none, and any value not listed gives
// general failure (0x1F).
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

// The drive is indexed unchecked, so callers check it first, as host_directory does. A drive
// mapped to "/" has an empty root, so with no parts the joined path would be empty and "/" is
// answered instead.
std::string Dos::Impl::host_of(int drive, const std::vector<std::string>& parts) const {
  std::string path = drives[drive].root;
  for (const std::string& part : parts) {
    path += '/';
    path += part;
  }
  return path.empty() ? "/" : path;
}

Dos::Dos(std::vector<DriveMapping> drives, int current_drive, DeviceBackend& devices)
    : impl_(std::make_unique<Impl>()) {
  impl_->devices = &devices;
  // The effective user and groups are kept for user_can_write.
  impl_->user = ::geteuid();
  impl_->groups.push_back(::getegid());
  // A first call with zero asks only for the count; the list is added only when the second call
  // returns that same count, else only the effective group is kept.
  const int group_count = ::getgroups(0, nullptr);
  if (group_count > 0) {
    std::vector<gid_t> more(static_cast<std::size_t>(group_count));
    if (::getgroups(group_count, more.data()) == group_count) {
      impl_->groups.insert(impl_->groups.end(), more.begin(), more.end());
    }
  }
  for (DriveMapping& mapping : drives) {
    // OR with 0x20 folds an ASCII capital to lower case, so 'C' and 'c' both give 2; indexes below
    // zero or from max_drives up are skipped. A later mapping of the same letter replaces an
    // earlier one.
    const int index = (mapping.letter | 0x20) - 'a';
    if (index < 0 || index >= max_drives) continue;
    Impl::Drive& drive = impl_->drives[index];
    drive.mapped = true;
    drive.root = std::move(mapping.root);
    drive.byte_limit = mapping.byte_limit;
    while (!drive.root.empty() && drive.root.back() == '/') drive.root.pop_back();
    if (drive.byte_limit != 0) {
      // Only drives with a limit pay for the canonical path, and any_limit records that at least
      // one has a limit.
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
    // The loop runs once more when begin equals the size, so the last part is taken. Empty parts
    // and "." are dropped, and ".." never climbs above the root: "a//b/../c" gives a, c.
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
  // An unmapped current drive leaves the default, 2 (C:).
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
  // One past the highest mapped letter, so gaps count: with A: and D: mapped the answer is 4.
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

}  // namespace lorvane::platform
