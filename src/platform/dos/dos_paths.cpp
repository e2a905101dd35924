// DOS paths: splitting typed paths and resolving them to Linux paths through the drive table.

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/dos/dos_impl.h"
#include "text/cp437.h"

namespace lorvane::platform {

namespace {

// Typed paths may use either the DOS or the Linux separator.
bool is_separator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

namespace dos_internal {

// Re-encodes typed CP437 text as UTF-8 for Linux. ASCII bytes pass through, and every other byte
// becomes its code point in two or three UTF-8 bytes. Code point 0xE9 gives 0xC3 0xA9, and 0x2500
// gives 0xE2 0x94 0x80.
std::string linux_text(std::string_view typed) {
  std::string text;
  text.reserve(typed.size());
  for (const char c : typed) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
      continue;
    }
    const char32_t code = cp437_to_unicode(byte);  // all below 0x10000
    if (code < 0x800) {
      text += static_cast<char>(0xC0 | (code >> 6));
    } else {
      text += static_cast<char>(0xE0 | (code >> 12));
      text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    }
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
  return text;
}

bool is_dot_part(std::string_view part) {
  return part == "." || part == "..";
}

// A name for creating an entry must be non-empty and not a dot part. It may hold no control byte,
// no DEL and none of * ? " < > | :.
bool valid_new_name(std::string_view name) {
  if (name.empty() || is_dot_part(name)) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F ||
           std::string_view("*?\"<>|:").find(c) != std::string_view::npos;
  });
}

// Lookup is looser than creation: only control bytes, DEL and wildcards are refused, so existing
// Linux names with characters like ':' can still be reached.
bool valid_lookup_name(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F || c == '*' || c == '?';
  });
}

// Splits off an optional drive letter, then the parts between separators, dropping empty parts
// from doubled separators. "c:\DOS\" gives drive 2, absolute, a trailing separator and the single
// part DOS. Without a drive letter, drive is left untouched.
DosPath split_dos_path(std::string_view path) {
  DosPath result;
  if (path.size() >= 2 && path[1] == ':') {
    // OR with 0x20 lower-cases a letter; any character that is not a letter gives max_drives.
    const char letter = static_cast<char>(path[0] | 0x20);
    result.drive = letter >= 'a' && letter <= 'z' ? letter - 'a' : max_drives;
    path.remove_prefix(2);
  }
  result.absolute = !path.empty() && is_separator(path.front());
  result.trailing_separator = !path.empty() && is_separator(path.back());
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !is_separator(path[end])) ++end;
    if (end > start) result.parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// Splits on '/' only, so it is meant for Linux paths.
std::string base_name(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

// Resolves symbolic links and dot parts as far as the path exists and keeps the rest as written.
// Trailing slashes are stripped, which lies_in relies on. On failure the input is returned
// unchanged.
std::string canonical_path(const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolved = std::filesystem::weakly_canonical(path, error);
  if (error || resolved.empty()) return path;
  std::string text = resolved.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace dos_internal

// Follows steps from parts, changing parts in place. ".." pops but never rises above the drive
// root. Every other step is looked up like a typed name and, with links followed, must be a
// directory. On failure parts holds the steps walked so far.
DosError Dos::Impl::walk(int drive, std::vector<std::string>& parts,
                         const std::vector<std::string_view>& steps) {
  for (const std::string_view step : steps) {
    if (step == ".") continue;
    if (step == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    std::string real;
    if (!find_entry(host_of(drive, parts), step, real)) return dos_error::path_not_found;
    parts.push_back(std::move(real));
    struct stat st {};
    if (::stat(host_of(drive, parts).c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
      return dos_error::path_not_found;
    }
  }
  return dos_error::none;
}

// A missing directory gives path_not_found. A missing final name is no error: it leaves found
// false and keeps the name as typed, so callers can create it. A trailing separator or a final dot
// part names the directory itself, with found true.
DosError Dos::Impl::resolve(std::string_view path, int current_drive, Target& target) {
  if (path.empty()) return dos_error::path_not_found;
  const DosPath parsed = split_dos_path(path);
  target.drive = parsed.drive < 0 ? current_drive : parsed.drive;
  if (!mapped(target.drive)) return dos_error::path_not_found;
  // An absolute path starts at the drive root; any other path starts at the drive's current
  // directory.
  target.dir = parsed.absolute ? std::vector<std::string>{} : drives[target.drive].current;
  std::vector<std::string_view> steps = parsed.parts;
  std::string_view last;
  if (!steps.empty() && !parsed.trailing_separator && !is_dot_part(steps.back())) {
    last = steps.back();
    steps.pop_back();
  }
  if (const DosError error = walk(target.drive, target.dir, steps); error != dos_error::none) {
    return error;
  }
  target.dir_host = host_of(target.drive, target.dir);
  if (last.empty()) {
    target.found = true;
    return dos_error::none;
  }
  std::string real;
  target.found = find_entry(target.dir_host, last, real);
  target.name = target.found ? std::move(real) : std::string(last);
  return dos_error::none;
}

// Only for existing entries. A path already starting with '/' passes through as a Linux path,
// while device names and a missing final name give file_not_found.
DosError Dos::Impl::existing_host(std::string_view typed, int current_drive, std::string& host) {
  const std::string path = linux_text(typed);
  if (!path.empty() && path.front() == '/') {
    host = path;
    return dos_error::none;
  }
  DeviceName device{};
  if (parse_device_name(path, device)) return dos_error::file_not_found;
  Target target;
  if (const DosError error = resolve(path, current_drive, target); error != dos_error::none) {
    return error;
  }
  if (!target.found) return dos_error::file_not_found;
  host = target.host();
  return dos_error::none;
}

// Unlike existing_host, the final name need not exist, and device names are not singled out.
DosError Dos::host_path(std::string_view typed, std::string& result) const {
  const std::string path = linux_text(typed);
  if (!path.empty() && path.front() == '/') {
    result = path;
    return dos_error::none;
  }
  Impl::Target target;
  if (const DosError error = impl_->resolve(path, current_drive_, target);
      error != dos_error::none) {
    return error;
  }
  result = target.host();
  return dos_error::none;
}

}  // namespace lorvane::platform
