/*
 * Reports the library versions named by the headers the program was compiled against; they come
 * from macros fixed at build time, not from the libraries loaded at run time.
 */
#include "platform/library_versions.h"

#include <cairo.h>
#include <cups/cups.h>
#include <curses.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

namespace lorvane::platform {

namespace {

// Joins three numbers as "major.minor.patch".
std::string dotted(int major, int minor, int patch) {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

}  // namespace

std::string library_versions() {
  return std::string("ncursesw ") + NCURSES_VERSION + ", CUPS " +
         dotted(CUPS_VERSION_MAJOR, CUPS_VERSION_MINOR, CUPS_VERSION_PATCH) + ", cairo " +
         CAIRO_VERSION_STRING + ", fontconfig " + dotted(FC_MAJOR, FC_MINOR, FC_REVISION) +
         ", FreeType " + dotted(FREETYPE_MAJOR, FREETYPE_MINOR, FREETYPE_PATCH);
}

}  // namespace lorvane::platform
