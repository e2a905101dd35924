/*
 * Makes and remembers the 8.3 names DOS programs see for Linux directory entries, and matches DOS
 * wildcard patterns against them. make_short_names names a whole listing at once: a name that is
 * already a unique, valid short name keeps its upper-case form, and the rest get BASENA~N.EXT
 * aliases numbered in real-name order. ShortNameTable::assign does the same for one directory
 * across repeated readings. It keeps the short names of entries still present, and its alias
 * counters, so an entry keeps its short name while the directory changes. match_dos_pattern
 * compares a pattern and a name in the 11-place form DOS stores.
 */
#include "platform/dos/short_names.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos/devices.h"

namespace lorvane::platform {

namespace {

// Only ASCII letters change; every other byte stays as it is.
char upper_char(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Up to `limit` characters of `text` as they may stand in an alias: letters upper-cased, spaces
// and dots dropped, each UTF-8 sequence (or stray byte) and every other unusable byte one '_'.
std::string alias_part(std::string_view text, std::size_t limit) {
  std::string part;
  for (const char c : text) {
    if (part.size() == limit) break;
    const auto byte = static_cast<unsigned char>(c);
    // Bytes 0x80 to 0xBF continue a UTF-8 sequence and are dropped, so a two-byte character gives
    // one '_' from its lead byte. "my file" with a limit of 6 gives "MYFILE".
    if (byte == ' ' || byte == '.' || (byte >= 0x80 && byte < 0xC0)) continue;
    part += is_dos_name_char(byte) ? upper_char(c) : '_';
  }
  return part;
}

// The first BASENA~N.EXT for `real` whose number is above the last one given for its base and
// extension and that `taken` refuses not.
template <class Taken>
std::string next_alias(std::string_view real,
                       std::unordered_map<std::string, unsigned>& next_number, Taken taken) {
  // Leading dots are dropped, so ".profile" has no extension and gets the base "PROFIL".
  real.remove_prefix(std::min(real.find_first_not_of('.'), real.size()));
  const std::size_t dot = real.rfind('.');
  std::string base = alias_part(real.substr(0, dot), 6);
  if (base.empty()) base.push_back('_');
  const std::string ext =
      dot == std::string_view::npos ? std::string{} : alias_part(real.substr(dot + 1), 3);
  std::string suffix;
  if (!ext.empty()) suffix.append(".").append(ext);
  // The counter is kept per base and extension across calls, so later aliases for the same base
  // and extension go on from the last number used.
  unsigned& number = next_number[base + suffix];
  for (;;) {
    ++number;
    std::string tail = std::to_string(number);
    tail.insert(tail.begin(), '~');
    // The base is cut to leave room for the tail. "Long File Name.text" first tries
    // "LONGFI~1.TEX", and at 10 it tries "LONGF~10.TEX"; at least one base character always stays.
    std::string candidate = base.substr(0, 8 - std::min<std::size_t>(tail.size(), 7)) + tail;
    candidate += suffix;
    if (!taken(candidate)) return candidate;
  }
}

using FcbName = std::array<char, 11>;

// The 11 places of a name or pattern as DOS keeps them: 8 for the name, 3 for the extension.
FcbName fcb_form(std::string_view text, bool pattern) {
  // Blank places are spaces. A '*' fills the rest of its field with '?', characters past a field's
  // width are ignored, and the extension runs from the first dot to the next one.
  FcbName fcb;
  fcb.fill(' ');
  if (text == "." || text == "..") {
    std::copy(text.begin(), text.end(), fcb.begin());
    return fcb;
  }
  const std::size_t dot = text.find('.');
  const auto fill = [&fcb](std::string_view part, std::size_t start, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(fcb.begin() + static_cast<std::ptrdiff_t>(start + i),
                  fcb.begin() + static_cast<std::ptrdiff_t>(start + width), '?');
        return;
      }
      fcb[start + i] = upper_char(part[i]);
    }
  };
  fill(text.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) {
    std::string_view ext = text.substr(dot + 1);
    ext = ext.substr(0, ext.find('.'));
    fill(ext, 8, 3);
  } else if (pattern && text.find('*') != std::string_view::npos) {
    std::fill(fcb.begin() + 8, fcb.end(), '?');
  }
  return fcb;
}

}  // namespace

// Accepts ASCII letters, digits and the listed punctuation; every byte from 0x80 up is refused.
bool is_dos_name_char(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  constexpr std::string_view punctuation = "!#$%&'()-@^_`{}~";
  return punctuation.find(static_cast<char>(c)) != std::string_view::npos;
}

std::string upper_ascii(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = upper_char(c);
  return result;
}

// Needs one to eight base characters and an optional dot followed by one to three more; a second
// dot falls into the extension and fails there. Lower case passes, so callers upper-case first. A
// name parse_device_name accepts is never valid, so device names always get an alias.
bool is_valid_short_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext =
      dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  const auto valid = [](std::string_view part) {
    return std::all_of(part.begin(), part.end(),
                       [](char c) { return is_dos_name_char(static_cast<unsigned char>(c)); });
  };
  DeviceName device{};
  return valid(base) && valid(ext) && !parse_device_name(name, device);
}

std::vector<std::string> make_short_names(const std::vector<std::string>& names) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  std::unordered_map<std::string_view, int> key_count;
  key_count.reserve(names.size());
  for (const std::string& name : names) keys.push_back(upper_ascii(name));
  // Names are counted case-blind, so names that differ only in case all get aliases and none keeps
  // its plain form.
  for (const std::string& key : keys) ++key_count[key];

  // Every real name in upper case is taken, so that no alias can name another entry.
  std::unordered_set<std::string> taken(keys.begin(), keys.end());
  std::vector<std::string> result(names.size());
  std::vector<std::size_t> needing_alias;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (key_count[keys[i]] == 1 && is_valid_short_name(names[i])) {
      result[i] = keys[i];
    } else {
      needing_alias.push_back(i);
    }
  }
  // Aliases are numbered in real-name order, so the same names get the same aliases whatever order
  // they came in. "README.TXT" and "Readme.txt" get "README~1.TXT" and "README~2.TXT", since
  // upper-case letters sort first.
  std::sort(needing_alias.begin(), needing_alias.end(),
            [&names](std::size_t a, std::size_t b) { return names[a] < names[b]; });

  std::unordered_map<std::string, unsigned> next_number;
  for (const std::size_t i : needing_alias) {
    result[i] = next_alias(names[i], next_number,
                           [&taken](const std::string& name) { return taken.contains(name); });
    taken.insert(result[i]);
  }
  return result;
}

// The first call names the whole listing through make_short_names and records each pairing.
std::vector<std::string> ShortNameTable::assign(const std::vector<std::string>& names) {
  if (!started_) {
    started_ = true;
    std::vector<std::string> result = make_short_names(names);
    for (std::size_t i = 0; i < names.size(); ++i) {
      short_of_.emplace(names[i], result[i]);
      given_.insert(result[i]);
    }
    return result;
  }

  std::unordered_set<std::string_view> present(names.begin(), names.end());
  std::unordered_map<std::string, int> key_count;
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) ++key_count[keys.emplace_back(upper_ascii(name))];
  for (auto it = short_of_.begin(); it != short_of_.end();) {
    // An entry gone from the directory frees a plain short name but keeps an alias. A vanished
    // file's alias is then never given to another entry, and a file that comes back gets it again.
    if (!present.contains(it->first) && it->second == upper_ascii(it->first)) {
      given_.erase(it->second);
      it = short_of_.erase(it);
    } else {
      ++it;
    }
  }

  std::vector<std::string> result(names.size());
  std::vector<std::size_t> fresh;
  for (std::size_t i = 0; i < names.size(); ++i) {
    // A name seen before keeps its short name even if a new choice would differ.
    const auto known = short_of_.find(names[i]);
    if (known != short_of_.end()) {
      result[i] = known->second;
    } else {
      fresh.push_back(i);
    }
  }
  std::sort(fresh.begin(), fresh.end(),
            [&names](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  // An alias must avoid every short name already given and every present real name in upper case.
  const auto taken = [this, &key_count](const std::string& name) {
    return given_.contains(name) || key_count.contains(name);
  };
  for (const std::size_t i : fresh) {
    std::string name = keys[i];
    // A new name keeps its upper-case form only when it is unique among present names in any case,
    // is a valid short name, and was not given already.
    if (key_count[name] != 1 || !is_valid_short_name(names[i]) || given_.contains(name)) {
      name = next_alias(names[i], next_number_, taken);
    }
    given_.insert(name);
    short_of_.emplace(names[i], name);
    result[i] = std::move(name);
  }
  return result;
}

bool has_wildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

// '?' matches any place, including a blank one, so "A?.TXT" matches "A.TXT".
bool match_dos_pattern(std::string_view pattern, std::string_view short_name) {
  const FcbName want = fcb_form(pattern, true);
  const FcbName name = fcb_form(short_name, false);
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != '?' && want[i] != name[i]) return false;
  }
  return true;
}

}  // namespace lorvane::platform
