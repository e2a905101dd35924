/*
 * Gives each file the key its encoding choice is stored under, and cycles and labels the choices.
 * A DOS name becomes a host path through Dos::host_path, and then an absolute path with links
 * resolved, which the text settings look up or change.
 */
#include "config/file_encodings.h"

#include <filesystem>
#include <system_error>

#include "platform/dos/dos.h"

namespace lorvane::config {

namespace fs = std::filesystem;

std::string encoding_key(std::string_view linux_path) {
  std::error_code error;
  fs::path path = fs::absolute(fs::path(linux_path), error);
  // When the path cannot be made absolute, the text exactly as given becomes the key.
  if (error) return std::string(linux_path);
  const fs::path resolved = fs::weakly_canonical(path, error);
  // weakly_canonical resolves the existing leading part of the path. If it fails, the absolute
  // path is still normalised lexically: "/home/u/../u/a.txt" becomes "/home/u/a.txt".
  return error ? path.lexically_normal().string() : resolved.string();
}

std::string encoding_key(const platform::Dos& dos, std::string_view dos_name) {
  std::string host;
  if (dos_name.empty() || dos.host_path(dos_name, host) != platform::dos_error::none) return {};
  return encoding_key(host);
}

print::TextEncoding chosen_encoding(const TextSettings& settings, const platform::Dos& dos,
                                    std::string_view dos_name) {
  const std::string key = encoding_key(dos, dos_name);
  // An empty key means DOS could not place the file, so no stored choice can apply.
  return key.empty() ? print::TextEncoding::automatic : file_encoding(settings, key);
}

void choose_encoding(TextSettings& settings, const platform::Dos& dos, std::string_view dos_name,
                     print::TextEncoding encoding) {
  const std::string key = encoding_key(dos, dos_name);
  if (!key.empty()) set_file_encoding(settings, key, encoding);
}

print::TextEncoding next_encoding(print::TextEncoding encoding) {
  switch (encoding) {
    case print::TextEncoding::automatic:
      return print::TextEncoding::utf8;
    case print::TextEncoding::utf8:
      return print::TextEncoding::cp437;
    case print::TextEncoding::cp437:
      return print::TextEncoding::latin1;
    case print::TextEncoding::latin1:
      break;
  }
  return print::TextEncoding::automatic;
}

std::string_view encoding_label(print::TextEncoding encoding) {
  switch (encoding) {
    case print::TextEncoding::utf8:
      return "UTF-8";
    case print::TextEncoding::cp437:
      return "CP437";
    case print::TextEncoding::latin1:
      return "Lat-1";
    case print::TextEncoding::automatic:
      break;
  }
  // The trailing blank keeps this label five cells wide, like the others.
  return "Auto ";
}

}  // namespace lorvane::config
