#pragma once
// The DOS services over POSIX: drives, DOS paths, 8.3 short names, directory search, attributes,
// file handles, devices, dates and free space. Every call answers with a DOS error code, never
// an exception, so that each caller can report a failure in its own words.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/dos/devices.h"

namespace lorvane::platform {

using DosError = std::uint16_t;

namespace dos_error {
inline constexpr DosError none = 0x00;
inline constexpr DosError invalid_function = 0x01;
inline constexpr DosError file_not_found = 0x02;
inline constexpr DosError path_not_found = 0x03;
inline constexpr DosError too_many_open_files = 0x04;
inline constexpr DosError access_denied = 0x05;
inline constexpr DosError invalid_handle = 0x06;
inline constexpr DosError insufficient_memory = 0x08;
inline constexpr DosError invalid_access = 0x0C;
inline constexpr DosError invalid_drive = 0x0F;
inline constexpr DosError current_directory = 0x10;  // removing the current directory
inline constexpr DosError not_same_device = 0x11;
inline constexpr DosError no_more_files = 0x12;
inline constexpr DosError write_protected = 0x13;
inline constexpr DosError not_ready = 0x15;
inline constexpr DosError write_fault = 0x1D;
inline constexpr DosError read_fault = 0x1E;
inline constexpr DosError general_failure = 0x1F;
inline constexpr DosError sharing_violation = 0x20;
inline constexpr DosError disk_full = 0x27;
inline constexpr DosError file_exists = 0x50;
}  // namespace dos_error

// Turns an errno value into the DOS error code a DOS call would have answered.
DosError dos_error_from_errno(int error_number);

// Entries of a Linux directory: a directory is 0x10; a name that begins with a dot is hidden
// (but "." and ".." are plain directories); anything not a regular file or directory is a system
// entry; a regular file whose permission bits do not let this user write is read-only (judged by
// the bits even for root, so that DOS refuses to change or delete it).
namespace dos_attr {
inline constexpr std::uint8_t read_only = 0x01;
inline constexpr std::uint8_t hidden = 0x02;
inline constexpr std::uint8_t system = 0x04;
inline constexpr std::uint8_t directory = 0x10;
inline constexpr std::uint8_t archive = 0x20;
}  // namespace dos_attr

struct DosVersion {
  int major = 6;
  int minor = 22;
};

// A drive letter, the Linux directory behind it and the drive's current directory at start
// (a Linux directory inside the root, absolute or relative to the root; empty for the root
// itself).
struct DriveMapping {
  char letter = 'C';
  std::string root;
  std::string start_directory;
  // Bytes the files below the drive's root may hold together, so that a full disk can be had on
  // purpose. The limit goes with that directory, also when it is reached through another drive
  // or a link, as a small file system mounted there would; 0 = only what the file system has.
  std::uint64_t byte_limit = 0;
};

// A Linux path exactly as the system names it, for a file the program must name by its real
// name (taken from host_path, never typed): no short names, no case folding, no code page.
struct HostPath {
  std::string path;
};

// One match of a search, waiting to be returned by find_next.
struct SearchEntry {
  std::string short_name;  // 8.3 name as shown, at most 12 characters
  std::string host_name;   // the Linux name it stands for, its bytes as the directory has them
  std::uint8_t attr = 0;
  DosStamp stamp;
  std::uint64_t size = 0;
};

// The disk transfer area of a search: the entry found last and the search's own state.
struct FindData {
  std::uint8_t attr = 0;
  DosStamp stamp;
  std::uint64_t size = 0;
  std::string name;       // 8.3 short name, upper case or alias, at most 12 characters
  std::string host_name;  // the entry's Linux name ("." and ".." as they are)

  std::vector<SearchEntry> pending;  // matches not yet returned
  std::size_t next = 0;
};

struct DiskSpace {
  std::uint64_t free_bytes = 0;
  std::uint64_t total_bytes = 0;
};

using DosHandle = std::uint16_t;

// What `Dos::transfer` did: the answers of a read and of a write of the bytes read.
struct TransferResult {
  DosError read_error = dos_error::none;
  DosError write_error = dos_error::none;
  std::size_t read = 0;     // bytes taken from the source
  std::size_t written = 0;  // of those, the bytes the target took (fewer on a full disk)
};

enum class OpenMode : std::uint8_t { read = 0, write = 1, read_write = 2 };
enum class SeekOrigin : std::uint8_t { start = 0, current = 1, end = 2 };

class Dos {
 public:
  // `current_drive` is 0 for A:.
  Dos(std::vector<DriveMapping> drives, int current_drive, DeviceBackend& devices);
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  DosVersion version() const { return {}; }

  // Drives, 0 = A:.
  int current_drive() const { return current_drive_; }
  // Selects the drive when it is mapped; always answers the count of logical drives (one past
  // the highest mapped letter), as DOS does.
  int select_drive(int drive);
  int logical_drive_count() const;
  bool drive_mapped(int drive) const;
  // The Linux directory behind the current directory of a drive (for display and host files).
  std::string host_directory(int drive) const;

  // Directories. Paths are DOS paths: an optional drive letter, '\' or '/' separators, any case,
  // short names or real names, "." and ".." (never above the drive root). A path on an unmapped
  // drive is not found (3). A path is code page 437 text, as typed: its characters beyond ASCII
  // stand for their UTF-8 forms in Linux names, so that names typed with them are created and
  // found as Linux spells them. New entries keep the case typed. A short name means the entry
  // it was shown for as long as the program runs, before any real name that looks the same.
  // The current directory of `drive`
  // (0 = A:) comes back without drive letter and without leading backslash, in short names;
  // empty at the root.
  DosError get_current_directory(int drive, std::string& path) const;
  // A drive letter in the path changes that drive's current directory, not the current drive.
  DosError change_directory(std::string_view path);
  DosError make_directory(std::string_view path);
  // The current directory of its drive cannot be removed (0x10), nor one that is not empty (5).
  DosError remove_directory(std::string_view path);

  // Search: the pattern's directory part is resolved like any path; the name part is an 8.3
  // wildcard pattern. `attr_mask` 0 finds normal files only; hidden, system and directory bits
  // in the mask let those entries through too (as DOS does). "." and ".." are found in every
  // directory but the root. No match gives 0x12 for a wildcard pattern and 2 for a plain name;
  // a directory part that does not exist gives 3. The search takes its matches at find_first.
  DosError find_first(std::string_view pattern, std::uint8_t attr_mask, FindData& data);
  DosError find_next(FindData& data);
  // The root, "." and ".." are plain directories (0x10). A device name is not found (2), so
  // that a caller who creates what is missing opens the device.
  DosError get_attributes(std::string_view path, std::uint8_t& attr);
  DosError get_attributes(const HostPath& path, std::uint8_t& attr);

  // Handles, numbered from 5, at most 15 open at once (then 4). Device names (PRN, LPT1, LPT2,
  // COM1-COM4, AUX, NUL, CON, with any extension, in any directory) open devices: a device the
  // backend does not have is not ready (0x15), except NUL, which then discards here. A path that
  // starts with '/' opens (or creates) that Linux file or device and is also understood by
  // get_attributes and host_path. Directories and other entries that are not regular files do
  // not open (5); a read-only file does not open for writing (5).
  DosError open(std::string_view path, OpenMode mode, DosHandle& handle);
  DosError open(const HostPath& path, OpenMode mode, DosHandle& handle);
  // The process's standard output, for writing, as it was given (appended to when it was
  // opened so, never truncated).
  DosError open_standard_output(DosHandle& handle);
  // Creates or truncates a file, open for reading and writing; a read-only file stays (5).
  DosError create(std::string_view path, std::uint8_t attr, DosHandle& handle);
  DosError create(const HostPath& path, std::uint8_t attr, DosHandle& handle);
  // A new file beside the file `target` names, to take its place through `replace_file` once
  // it is whole, so that the target never holds a part: made in the target's directory under a
  // new random name (never an entry that is there, never through a link), open for reading and
  // writing, with the target's permission bits (a new target's: 0666 less the umask). A target
  // that is a directory, a device, a read-only file or no valid new name is refused (5, or 3
  // for a bad name); a directory that takes no new file answers as a create there would.
  DosError create_beside(std::string_view target, HostPath& made, DosHandle& handle);
  DosError create_beside(const HostPath& target, HostPath& made, DosHandle& handle);
  // Puts a file made by `create_beside` in the place of `target` in one step; a target that is
  // a link is replaced by the file, what the link led to stays as it was.
  DosError replace_file(const HostPath& made, const HostPath& target);
  // Devices are written only: a read gives no bytes.
  DosError read(DosHandle handle, void* buffer, std::size_t count, std::size_t& done);
  // A full disk answers with fewer bytes written and no error, as DOS does.
  DosError write(DosHandle handle, const void* buffer, std::size_t count, std::size_t& done);
  // Up to `count` bytes read from one handle and written to another in one call, copied inside
  // the system where it can be so that the bytes need not pass through the program. Stops at the
  // end of the source, at an error and at a short write (a full disk).
  TransferResult transfer(DosHandle from, DosHandle to, std::size_t count);
  DosError seek(DosHandle handle, std::int64_t offset, SeekOrigin origin, std::uint64_t& position);
  DosError close(DosHandle handle);
  DosError get_file_stamp(DosHandle handle, DosStamp& stamp);
  // Applied to the file when the handle is closed, so later writes do not spoil it.
  DosError set_file_stamp(DosHandle handle, DosStamp stamp);
  std::size_t open_handle_count() const;

  // Print queues, by name, with the ports that print on them.
  std::vector<PrinterQueue> printer_queues();
  // The same without waiting: asked now, handed over once by `printer_queue_answer` when it has
  // come (for the screen, which must not wait on a print server).
  void ask_printer_queues();
  std::optional<QueueAnswer> printer_queue_answer();
  // A job on the queue of that name, open for writing, sent as the bytes written (raw) or as a
  // PDF document; not ready (0x15) when the queue is not there or takes no jobs. Nothing is
  // ever created in its place.
  DosError open_queue(std::string_view queue, DosHandle& handle,
                      QueueFormat format = QueueFormat::raw);
  // Why the last device call failed (an open, a write, a close, a listing of the queues), in
  // words; empty when it is not known, and again after any other open or create.
  const std::string& device_failure() const;

  // A read-only file or a directory is not deleted (5).
  DosError delete_file(std::string_view path);
  DosError delete_file(const HostPath& path);
  // Whether two paths name the same file or directory (same device and inode, links followed),
  // whatever the form of the paths; an error when either does not exist.
  DosError same_file(std::string_view a, std::string_view b, bool& same);
  DosError same_file(std::string_view a, const HostPath& b, bool& same);
  // Renames or moves a file or directory within one drive; another drive gives 0x11, an existing
  // target (the source itself too) 5. The current directory and those above it stay (5). A file
  // moved onto another Linux file system is copied and then removed; one that does not fit
  // there gives 0x27 and stays where it was.
  DosError rename(std::string_view from, std::string_view to);
  // The same onto a Linux path, whatever drive it lies on; one that would not fit (the room a file
  // there holds counted) gives 0x27 before that file gives 5, so it goes only for a move that fits.
  DosError rename(std::string_view from, const HostPath& to);
  // The space of the file system that holds the drive's current directory, or the entry `path`
  // names, plus the blocks a regular file there holds (not its length); within any byte limit.
  DosError free_space(int drive, DiskSpace& space) const;
  DosError free_space(std::string_view path, DiskSpace& space);

  // The Linux path a DOS path names (the file need not exist, its directory must).
  DosError host_path(std::string_view path, std::string& result) const;
  // The short name a Linux directory shows for one of its entries, by the entry's real name.
  std::string short_name_of(const std::string& directory, const std::string& name);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int current_drive_ = 2;
};

}  // namespace lorvane::platform
