#pragma once
// The versions of the libraries the program was built with, for --version.

#include <string>

namespace lorvane::platform {

// "ncursesw 6.4, CUPS 2.4.2, cairo 1.16.0, fontconfig 2.14.1, FreeType 2.12.1"
std::string library_versions();

}  // namespace lorvane::platform
