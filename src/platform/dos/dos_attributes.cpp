// DOS attributes of Linux entries.

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "platform/dos/dos_impl.h"

namespace lorvane::platform {

bool Dos::Impl::user_can_write(const struct stat& st) const {
  // For root any of the three write bits will do. Other users are judged only by the bits of the
  // one class they fall in: owner first, then a group they belong to, then others.
  if (user == 0) return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
  if (st.st_uid == user) return (st.st_mode & S_IWUSR) != 0;
  if (std::find(groups.begin(), groups.end(), st.st_gid) != groups.end()) {
    return (st.st_mode & S_IWGRP) != 0;
  }
  return (st.st_mode & S_IWOTH) != 0;
}

std::uint8_t Dos::Impl::attributes_of(const struct stat& st, std::string_view name) const {
  std::uint8_t attr = 0;
  // At most one of directory, system and read-only is set; hidden can come on top of any of them.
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

DosError Dos::Impl::attributes_at(const std::string& path, std::string_view name,
                                  std::uint8_t& attr, struct stat* out) const {
  struct stat st {};
  // stat follows links. When it fails, lstat describes the link itself, so a link whose target is
  // missing is seen as a system entry rather than as not found.
  if (::stat(path.c_str(), &st) != 0 && ::lstat(path.c_str(), &st) != 0) {
    return dos_error_from_errno(errno);
  }
  attr = attributes_of(st, name);
  if (out != nullptr) *out = st;
  return dos_error::none;
}

DosError Dos::get_attributes(const HostPath& path, std::uint8_t& attr) {
  return impl_->attributes_at(path.path, base_name(path.path), attr);
}

DosError Dos::get_attributes(std::string_view typed, std::uint8_t& attr) {
  const std::string path = linux_text(typed);
  // A Linux path bypasses drive resolution and device names.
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
    // The directory is still checked, so one that is gone from disk answers with its errno rather
    // than as a directory.
    if (::stat(target.dir_host.c_str(), &st) != 0) return dos_error_from_errno(errno);
    attr = dos_attr::directory;
    return dos_error::none;
  }
  return impl_->attributes_at(target.host(), target.name, attr);
}

}  // namespace lorvane::platform
