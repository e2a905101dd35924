// Find first and find next.

#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "platform/dos/dos_impl.h"

namespace lorvane::platform {

// Gathers every match into data.pending at once, then hands out the first; find_next gives the
// rest. The last part is the name or pattern, and the parts before it are walked like a path.
DosError Dos::find_first(std::string_view typed, std::uint8_t attr_mask, FindData& data) {
  data.pending.clear();
  data.next = 0;
  const std::string pattern = linux_text(typed);
  const DosPath parsed = split_dos_path(pattern);
  const int drive = parsed.drive < 0 ? current_drive_ : parsed.drive;
  if (!drive_mapped(drive)) return dos_error::path_not_found;
  std::vector<std::string_view> steps = parsed.parts;
  // A path ending in a separator, or with no parts, such as "C:\", matches nothing.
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
  // Entries are stat'ed relative to this descriptor rather than through rebuilt paths.
  FileDescriptor dir(::open(dir_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return dos_error::path_not_found;

  // An entry with any of these attributes is listed only when attr_mask asks for it; with a mask
  // of 0, directories and hidden or system files are all left out.
  const std::uint8_t hidden_bits = dos_attr::hidden | dos_attr::system | dos_attr::directory;
  // Files of one directory often share their second; localtime is not cheap.
  std::time_t last_time = -1;
  DosStamp last_stamp;
  const auto add = [&](const std::string& real, const std::string& short_name, bool dot_entry) {
    struct stat st {};
    // Links are followed first, then the link itself is tried, so a dangling link is still listed.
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
    entry.host_name = real;
    entry.attr = attr;
    entry.stamp = last_stamp;
    // Only regular files report a size; directories and all other types give 0.
    entry.size = S_ISREG(st.st_mode) ? static_cast<std::uint64_t>(st.st_size) : 0;
  };

  const bool wildcards = has_wildcards(name);
  // DOS lists "." and ".." in every directory but the root.
  if (!parts.empty()) {
    for (const std::string dot : {".", ".."}) {
      // Dot entries are matched like short names, so "*.*" lists both.
      if (wildcards ? match_dos_pattern(name, dot) : name == dot) add(dot, dot, true);
    }
  }
  if (wildcards) {
    data.pending.reserve(listing->names.size() + 2);
    for (std::size_t i = 0; i < listing->names.size(); ++i) {
      // Patterns are matched against short names, never against real names.
      if (match_dos_pattern(name, listing->short_names[i])) {
        add(listing->names[i], listing->short_names[i], false);
      }
    }
  } else if (!is_dot_part(name) && valid_lookup_name(name)) {
    // A plain name is found the way find_entry's listing path finds it, so both short and real
    // names work.
    const std::ptrdiff_t index = Impl::find_in_listing(*listing, name);
    if (index >= 0) {
      const auto at = static_cast<std::size_t>(index);
      add(listing->names[at], listing->short_names[at], false);
    }
  }
  // An empty result gives no_more_files for a pattern and file_not_found for a plain name.
  if (data.pending.empty()) return wildcards ? dos_error::no_more_files : dos_error::file_not_found;
  return find_next(data);
}

// Each entry's strings are moved out once. At the end pending is cleared, so later calls keep
// returning no_more_files.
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
  data.host_name = std::move(entry.host_name);
  return dos_error::none;
}

}  // namespace lorvane::platform
