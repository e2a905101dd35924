// Directory listings with the short names they show, and finding the entry a typed name means.

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/dos/dos_impl.h"

namespace lorvane::platform {

namespace {

// A directory listing is kept for reuse only when the directory had not changed for this long
// when it was read: a change within one tick of the file system clock leaves its time alone.
constexpr std::time_t settled_seconds = 2;
// Once this many directories are cached, the next insert drops the whole cache, not just one
// entry.
constexpr std::size_t max_cached_listings = 32;

}  // namespace

// Returns the directory's sorted names, with upper-case keys and short names at the same indexes,
// or null when the directory cannot be opened, stat'ed or read. A cached listing is reused only
// while the device, the inode, and both the modification and change times to the nanosecond still
// equal the stored ones; any difference drops it and the directory is read again.
std::shared_ptr<const Dos::Impl::Listing> Dos::Impl::listing_of(const std::string& dir_host) {
  FileDescriptor dir(::open(dir_host.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.get() < 0) return nullptr;
  struct stat st {};
  if (::fstat(dir.get(), &st) != 0) return nullptr;
  const auto cached = listings.find(dir_host);
  if (cached != listings.end()) {
    const CachedListing& entry = cached->second;
    if (entry.device == st.st_dev && entry.inode == st.st_ino &&
        entry.modified.tv_sec == st.st_mtim.tv_sec &&
        entry.modified.tv_nsec == st.st_mtim.tv_nsec && entry.changed.tv_sec == st.st_ctim.tv_sec &&
        entry.changed.tv_nsec == st.st_ctim.tv_nsec) {
      return entry.listing;
    }
    listings.erase(cached);
  }
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);

  DIR* stream = ::fdopendir(dir.get());
  if (stream == nullptr) return nullptr;
  // fdopendir gave the descriptor to the stream and closedir below closes it, so the wrapper must
  // let go of it here.
  dir.release();
  auto listing = std::make_shared<Listing>();
  for (;;) {
    // readdir returns null both at the end and on failure; only errno, cleared before each call,
    // tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(stream);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    // "." and ".." are left out here; find_first adds them itself.
    if (!is_dot_part(name)) listing->names.emplace_back(name);
  }
  const int read_error = errno;
  ::closedir(stream);
  if (read_error != 0) return nullptr;
  // Sorted so short_name_in can binary-search the names; keys and short_names are built afterwards
  // and share these indexes.
  std::sort(listing->names.begin(), listing->names.end());
  listing->keys.reserve(listing->names.size());
  for (const std::string& name : listing->names) listing->keys.push_back(upper_ascii(name));
  // Short names are kept per device and inode, not per path, so reading a changed directory again
  // keeps the aliases already handed out for its entries.
  listing->short_names = short_name_tables[{st.st_dev, st.st_ino}].assign(listing->names);

  // A listing is cached only when both times are at least settled_seconds old; an unsettled
  // listing is still returned, just not kept.
  if (now.tv_sec - st.st_mtim.tv_sec >= settled_seconds &&
      now.tv_sec - st.st_ctim.tv_sec >= settled_seconds) {
    if (listings.size() >= max_cached_listings) listings.clear();
    listings[dir_host] = {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, listing};
  }
  return listing;
}

// Drops one closing dot, so "FOO." gives "FOO"; "..", "A.." and a lone "." are kept whole.
std::string_view Dos::Impl::without_closing_dot(std::string_view name) {
  if (name.size() > 1 && name.back() == '.' && name[name.size() - 2] != '.') name.remove_suffix(1);
  return name;
}

// Returns the index the typed name means, or -1. The first short name equal to the upper-cased
// name, with or without one closing dot, wins at once. Otherwise the first exact real name wins,
// then the first real name equal in any case. With "README.TXT" and "readme.txt" both present,
// both get aliases, so typing "readme.txt" picks the second by its real name.
std::ptrdiff_t Dos::Impl::find_in_listing(const Listing& listing, std::string_view typed) {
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

bool Dos::Impl::find_entry(const std::string& dir_host, std::string_view typed, std::string& real) {
  // Empty names, control bytes, wildcards and dot parts never name an entry.
  if (!valid_lookup_name(typed) || is_dot_part(typed)) return false;
  // A name that no short name can look like is the real name when it exists as typed.
  if (!is_valid_short_name(without_closing_dot(upper_ascii(typed)))) {
    struct stat st {};
    std::string exact = dir_host == "/" ? "/" : dir_host + "/";
    exact += typed;
    // lstat lets a dangling symbolic link count as found; the root is joined without a doubled
    // slash.
    if (::lstat(exact.c_str(), &st) == 0) {
      real = typed;
      return true;
    }
  }
  // Names that could be short names, or that do not exist as typed, go through the listing, which
  // also finds a name typed in another case.
  const auto listing = listing_of(dir_host);
  if (listing == nullptr) return false;
  const std::ptrdiff_t index = find_in_listing(*listing, typed);
  if (index < 0) return false;
  real = listing->names[static_cast<std::size_t>(index)];
  return true;
}

// Gives the listing's short name for an existing entry, found by binary search in the sorted
// names. For a name not listed, or an unreadable directory, it gives the name that entry would get
// alone, which may differ from the one it gets beside others.
std::string Dos::Impl::short_name_in(const std::string& dir_host, const std::string& name) {
  if (const auto listing = listing_of(dir_host)) {
    const auto found = std::lower_bound(listing->names.begin(), listing->names.end(), name);
    if (found != listing->names.end() && *found == name) {
      return listing->short_names[static_cast<std::size_t>(found - listing->names.begin())];
    }
  }
  return make_short_names({name}).front();
}

std::string Dos::short_name_of(const std::string& directory, const std::string& name) {
  return impl_->short_name_in(directory, name);
}

}  // namespace lorvane::platform
