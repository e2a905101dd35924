#pragma once
// Whole files of the host, for the configuration: read, replaced atomically, their directories
// made.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace lorvane::platform {

// The leading bytes of a regular file, at most `max_bytes`; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> read_host_file(const std::string& path,
                                                        std::size_t max_bytes);

// Replaces the file with `bytes` through a temporary file in the same directory, so that the
// file holds either the old bytes or all the new ones, never a part. False when it failed; the
// old file is then untouched and no temporary file is left.
bool write_host_file_atomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Makes the directory and any missing directories above it; true when it exists afterwards.
bool make_host_directories(const std::string& path);

}  // namespace lorvane::platform
