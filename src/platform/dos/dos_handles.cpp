// The handle table: opening, creating (also a file beside another, to replace it whole),
// reading, writing, copying, seeking, closing, stamps.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/dos/dos_impl.h"
#include "platform/host_files.h"

namespace lorvane::platform {

namespace dos_internal {

// EINTR from open is retried. On an fcntl failure the descriptor is closed, and errno is restored
// so the caller's dos_error_from_errno sees the fcntl error. O_CLOEXEC keeps the descriptor out of
// any program this process starts.
int open_descriptor(const std::string& path, int flags, mode_t mode) {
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

}  // namespace dos_internal

// Handles 5 to 19 map onto slots 0 to 14. For example, handle 7 is files[2]. A handle out of range
// or in an unused slot gives nullptr.
Dos::Impl::OpenFile* Dos::Impl::file(DosHandle handle) {
  if (handle < first_handle || handle >= first_handle + handle_slots) return nullptr;
  OpenFile& entry = files[handle - first_handle];
  return entry.used ? &entry : nullptr;
}

// The lowest free handle is chosen. With only slot 3 free, the answer is 5 + 3 = 8.
bool Dos::Impl::free_slot(DosHandle& handle) const {
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!files[i].used) {
      handle = static_cast<DosHandle>(first_handle + i);
      return true;
    }
  }
  return false;
}

// The whole entry is reset, so stamp_pending, limit_drive and no_direct_copy from an earlier
// occupant do not carry over. The handle is not range-checked: callers pass one from free_slot.
void Dos::Impl::install(DosHandle handle, int fd, std::unique_ptr<DeviceStream> device,
                        OpenMode mode) {
  OpenFile& entry = files[handle - first_handle];
  entry = OpenFile{};
  entry.used = true;
  entry.fd = fd;
  entry.device = std::move(device);
  entry.mode = mode;
}

// FileDescriptor owns the descriptor until install, so every early return closes it. A directory
// can be opened read-only, so it is refused only after fstat.
DosError Dos::Impl::open_host(const std::string& path, int flags, OpenMode mode, DosHandle handle,
                              mode_t create_mode) {
  FileDescriptor fd(open_descriptor(path, flags, create_mode));
  if (fd.get() < 0) return dos_error_from_errno(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return dos_error_from_errno(errno);
  if (S_ISDIR(st.st_mode)) return dos_error::access_denied;
  install(handle, fd.release(), nullptr, mode);
  return dos_error::none;
}

// The entry is reset whatever happens, so the handle becomes free even when closing fails.
DosError Dos::Impl::close_file(OpenFile& entry) {
  DosError result = dos_error::none;
  if (entry.device != nullptr) {
    if (!entry.device->close()) {
      device_failure = entry.device->failure();
      result = dos_error::write_fault;
    }
  } else {
    if (entry.stamp_pending) {
      // A stamp from set_file_stamp is applied only at close, so writes made after it cannot
      // change the time. The access time is left alone through UTIME_OMIT.
      const timespec times[2] = {{0, UTIME_OMIT}, {time_from_dos_stamp(entry.stamp), 0}};
      if (::futimens(entry.fd, times) != 0) result = dos_error_from_errno(errno);
    }
    // The first error is kept, so a stamp error wins over a close error. EINTR from close is not
    // reported.
    if (::close(entry.fd) != 0 && result == dos_error::none && errno != EINTR) {
      result = dos_error_from_errno(errno);
    }
  }
  entry = OpenFile{};
  return result;
}

namespace {

int open_flags(OpenMode mode) {
  return mode == OpenMode::read ? O_RDONLY : mode == OpenMode::write ? O_WRONLY : O_RDWR;
}

}  // namespace

// A Linux path gets only the system's own permission checks, with no DOS attribute or device-name
// handling.
DosError Dos::open(const HostPath& path, OpenMode mode, DosHandle& handle) {
  impl_->device_failure.clear();
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  const DosError error = impl_->open_host(path.path, open_flags(mode), mode, slot);
  if (error != dos_error::none) return error;
  // The file's writes count from now on against the byte limit of the drive that holds it, if any.
  impl_->files[slot - first_handle].limit_drive = impl_->limit_of(path.path);
  handle = slot;
  return dos_error::none;
}

DosError Dos::open(std::string_view typed, OpenMode mode, DosHandle& handle) {
  impl_->device_failure.clear();
  const std::string path = linux_text(typed);
  // A typed path starting with '/' is taken as a Linux path.
  if (!path.empty() && path.front() == '/') return open(HostPath{path}, mode, handle);
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  const int flags = open_flags(mode);
  DosError error = dos_error::none;
  DeviceName device{};
  // A device name opens through the backend in any mode.
  if (parse_device_name(path, device)) {
    error = impl_->open_device(device, mode, slot);
  } else {
    Impl::Target target;
    error = impl_->resolve(path, current_drive_, target);
    // Each check runs only while there is still no error, so the first failure decides the result:
    // not found, then a directory, then the attribute lookup.
    if (error == dos_error::none && !target.found) error = dos_error::file_not_found;
    if (error == dos_error::none && target.names_directory()) error = dos_error::access_denied;
    std::uint8_t attr = 0;
    struct stat st {};
    if (error == dos_error::none)
      error = impl_->attributes_at(target.host(), target.name, attr, &st);
    // FIFOs, device nodes and links that lead nowhere cannot be opened as files.
    if (error == dos_error::none && !S_ISREG(st.st_mode)) error = dos_error::access_denied;
    // The read-only attribute blocks both write and read_write.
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

DosError Dos::open_standard_output(DosHandle& handle) {
  impl_->device_failure.clear();
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  // The handle gets its own close-on-exec duplicate of standard output, so closing the handle
  // leaves standard output open.
  const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return dos_error_from_errno(errno);
  impl_->install(slot, fd, nullptr, OpenMode::write);
  handle = slot;
  return dos_error::none;
}

DosError Dos::create(const HostPath& path, std::uint8_t attr, DosHandle& handle) {
  impl_->device_failure.clear();
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  // 0444 or 0666 applies only when a new file is made, and the umask still narrows it.
  const mode_t create_mode = (attr & dos_attr::read_only) != 0 ? 0444 : 0666;
  struct stat st {};
  // An existing regular file the user cannot write to is refused before O_TRUNC could empty it.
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
    // An existing file is emptied in place, keeping its mode and inode. Only new files take
    // create_mode.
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
      // No slot is taken yet, so returning here leaves nothing to undo.
      if (!valid_new_name(target.name)) return dos_error::path_not_found;
      impl_->forget_listings();
      // O_EXCL fails if the entry appeared after resolve. That file_exists becomes access_denied,
      // as for any existing entry.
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

// A new file is made next to `target`, and its path comes back in `made`. replace_file later
// renames it over `target`, which stays untouched until then. An ENOENT means the directory is
// missing, so it maps to path_not_found.
DosError Dos::create_beside(const HostPath& target, HostPath& made, DosHandle& handle) {
  impl_->device_failure.clear();
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  struct stat st {};
  if (::stat(target.path.c_str(), &st) == 0 &&
      (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && !impl_->user_can_write(st)))) {
    return dos_error::access_denied;
  }
  impl_->forget_listings();
  std::string path;
  const int fd = platform::create_beside(target.path, path);
  if (fd < 0) return errno == ENOENT ? dos_error::path_not_found : dos_error_from_errno(errno);
  impl_->install(slot, fd, nullptr, OpenMode::read_write);
  // The byte limit is taken from the path of the new file.
  impl_->files[slot - first_handle].limit_drive = impl_->limit_of(path);
  made.path = path;
  handle = slot;
  return dos_error::none;
}

DosError Dos::create_beside(std::string_view typed, HostPath& made, DosHandle& handle) {
  const std::string path = linux_text(typed);
  if (!path.empty() && path.front() == '/') return create_beside(HostPath{path}, made, handle);
  DeviceName device{};
  if (parse_device_name(path, device)) return dos_error::access_denied;
  Impl::Target target;
  DosError error = impl_->resolve(path, current_drive_, target);
  if (error == dos_error::none && target.names_directory()) error = dos_error::access_denied;
  if (error == dos_error::none && target.found) {
    std::uint8_t attr = 0;
    struct stat st {};
    error = impl_->attributes_at(target.host(), target.name, attr, &st);
    // An existing target must be a regular file without the read-only attribute, and a new one
    // needs a valid name.
    if (error == dos_error::none && (!S_ISREG(st.st_mode) || (attr & dos_attr::read_only) != 0)) {
      error = dos_error::access_denied;
    }
  } else if (error == dos_error::none && !valid_new_name(target.name)) {
    error = dos_error::path_not_found;
  }
  if (error != dos_error::none) return error;
  return create_beside(HostPath{target.host()}, made, handle);
}

DosError Dos::replace_file(const HostPath& made, const HostPath& target) {
  impl_->forget_listings();
  // rename replaces `target` with `made` in one step, or fails and leaves both as they were.
  if (::rename(made.path.c_str(), target.path.c_str()) != 0) return dos_error_from_errno(errno);
  return dos_error::none;
}

// Reading loops until `count` bytes arrive or the end of the file, so short reads from a pipe are
// joined. On an error, `done` holds the bytes read so far.
DosError Dos::read(DosHandle handle, void* buffer, std::size_t count, std::size_t& done) {
  done = 0;
  Impl::OpenFile* entry = impl_->file(handle);
  if (entry == nullptr) return dos_error::invalid_handle;
  if (entry->mode == OpenMode::write) return dos_error::access_denied;
  // A device handle answers every read with zero bytes and no error.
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
    // A device write is all or nothing: either `done` is the whole count, or the result is
    // write_fault with the failure text. A count of 0 never reaches the device.
    if (count > 0 && !entry->device->write(bytes, count)) {
      impl_->device_failure = entry->device->failure();
      return dos_error::write_fault;
    }
    done = count;
    return dos_error::none;
  }
  // The count is first cut to what the drive's byte limit allows.
  count = impl_->writable_count(*entry, count);
  while (done < count) {
    const ssize_t put = ::write(entry->fd, bytes + done, count - done);
    if (put < 0 && errno == EINTR) continue;
    // A full disk, a quota or a file-size limit ends the loop without an error, so the caller sees
    // done < count.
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
  // A direct copy is tried only between two files, when the target has not refused one before, and
  // when no byte limit applies to the target. A target with a limit_drive for which room_left
  // answers false counts as having no limit.
  if (source->device == nullptr && target->device == nullptr && !target->no_direct_copy &&
      !(target->limit_drive >= 0 && impl_->room_left(target->limit_drive, room))) {
    while (result.read < count) {
      const ssize_t moved =
          ::copy_file_range(source->fd, nullptr, target->fd, nullptr, count - result.read, 0);
      if (moved < 0 && errno == EINTR) continue;
      if (moved == 0) return result;  // the end of the source
      if (moved < 0) {
        if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP) {
          // These errors mean the system cannot copy into this target, so later transfers skip
          // straight to the buffer. Any error ends the direct copy, and the buffer path carries on
          // from result.read.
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
    // The bytes read are counted before the write, so after a short write `read` can exceed
    // `written`.
    if (result.read_error != dos_error::none || got == 0) break;
    std::size_t put = 0;
    result.write_error = write(to, buffer.data(), got, put);
    result.written += put;
    // A write error or a short write, from a full disk or a byte limit, ends the transfer.
    if (result.write_error != dos_error::none || put < got) break;
  }
  return result;
}

DosError Dos::seek(DosHandle handle, std::int64_t offset, SeekOrigin origin,
                   std::uint64_t& position) {
  position = 0;
  Impl::OpenFile* entry = impl_->file(handle);
  if (entry == nullptr) return dos_error::invalid_handle;
  // A device handle seeks nowhere and reports position 0.
  if (entry->device != nullptr) return dos_error::none;
  const int whence = origin == SeekOrigin::start     ? SEEK_SET
                     : origin == SeekOrigin::current ? SEEK_CUR
                                                     : SEEK_END;
  const off_t result = ::lseek(entry->fd, static_cast<off_t>(offset), whence);
  // ESPIPE, as from a pipe on a duplicated standard output, counts as success with position 0. For
  // example, an offset of -10 from the end of a 100-byte file gives 90.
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
  // The stamp of a device handle cannot be read.
  if (entry->device != nullptr) return dos_error::invalid_function;
  // A stamp set but not yet applied is answered as it was set, because the file's time changes
  // only at close.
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
  // Only recorded here: close_file writes it to the file, and device handles ignore it.
  if (entry->device != nullptr) return dos_error::none;
  entry->stamp_pending = true;
  entry->stamp = stamp;
  return dos_error::none;
}

std::size_t Dos::open_handle_count() const {
  // Every used slot counts, including device streams and duplicates of standard output.
  return static_cast<std::size_t>(std::count_if(impl_->files.begin(), impl_->files.end(),
                                                [](const Impl::OpenFile& f) { return f.used; }));
}

}  // namespace lorvane::platform
