#pragma once
// The encoding chosen for each file, kept in the text settings by the file's Linux path, so that
// the viewer, the print menu, the job and `lorvane print` all find the same choice whatever name
// reached the file.

#include <string>
#include <string_view>

#include "config/text_settings.h"
#include "text/text_encoding.h"

namespace lorvane::platform {
class Dos;
}

namespace lorvane::config {

// The key for a Linux path: absolute, with links and "." and ".." resolved as far as they exist.
std::string encoding_key(std::string_view linux_path);
// The key for the file DOS finds by `dos_name`; empty when DOS cannot place it.
std::string encoding_key(const platform::Dos& dos, std::string_view dos_name);

// The choice for the file DOS names; automatic when none was made or DOS cannot place it.
print::TextEncoding chosen_encoding(const TextSettings& settings, const platform::Dos& dos,
                                    std::string_view dos_name);
// Remembers the choice (automatic forgets it); nothing when DOS cannot place the file.
void choose_encoding(TextSettings& settings, const platform::Dos& dos, std::string_view dos_name,
                     print::TextEncoding encoding);

// Auto, UTF-8, CP437, Latin-1, Auto...
print::TextEncoding next_encoding(print::TextEncoding encoding);
// Five cells: "Auto ", "UTF-8", "CP437", "Lat-1".
std::string_view encoding_label(print::TextEncoding encoding);

}  // namespace lorvane::config
