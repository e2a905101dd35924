#pragma once
// DOS 8.3 names for the entries of a Linux directory, and DOS wildcard matching.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lorvane::platform {

// Letters, digits and the punctuation DOS accepts in a file name.
bool is_dos_name_char(unsigned char c);

// Upper-cases ASCII letters only; other bytes are kept.
std::string upper_ascii(std::string_view text);

// A name that can be shown as it stands, upper-cased: DOS characters only, a base of 1 to 8 and
// an extension of 0 to 3 characters, at most one dot, and not the name of a device.
bool is_valid_short_name(std::string_view name);

// The 8.3 name of every entry of one directory, in the order of `names` (which holds each entry
// once, without "." and ".."). A valid name unique without regard to case shows upper-cased; the
// others get BASENA~N.EXT aliases numbered in the byte order of their real names, so the same
// contents always give the same aliases. No short name equals another entry's real name in any
// case. Every short name is printable ASCII, at most 12 characters.
std::vector<std::string> make_short_names(const std::vector<std::string>& names);

// The short names of one directory for the whole run, so that a name on the screen keeps
// meaning its file whatever is deleted, renamed or created beside it. The first listing gets
// the names make_short_names gives; later an entry keeps its short name, a new entry gets one
// that no entry has had, and an alias once given is never given to another real name (a real
// name that comes back gets its alias again). A plain upper-cased name is given up when its
// entry goes, so that a new file of that name in any case shows as itself.
class ShortNameTable {
 public:
  // The short names of the entries now in the directory, in the order of `names` (each entry
  // once, without "." and "..").
  std::vector<std::string> assign(const std::vector<std::string>& names);

 private:
  bool started_ = false;
  std::unordered_map<std::string, std::string> short_of_;  // real name -> short name
  std::unordered_set<std::string> given_;                  // every short name held
  std::unordered_map<std::string, unsigned> next_number_;  // last alias number of a base
};

bool has_wildcards(std::string_view pattern);

// Matches an 8.3 name against a pattern the way DOS does: each part padded to 8 and 3 places,
// '?' matches any character or the padding, '*' fills the rest of its part with '?'. A pattern
// without a dot whose name part ends in '*' matches any extension ("*" finds everything).
bool match_dos_pattern(std::string_view pattern, std::string_view short_name);

}  // namespace lorvane::platform
