#include "platform/dos/short_names.h"

#include <algorithm>
#include <array>
#include <unordered_map>
#include <unordered_set>

#include "platform/dos/devices.h"

namespace lorvane::platform {

namespace {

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
    if (byte == ' ' || byte == '.' || (byte >= 0x80 && byte < 0xC0)) continue;
    part += is_dos_name_char(byte) ? upper_char(c) : '_';
  }
  return part;
}

using FcbName = std::array<char, 11>;

// The 11 places of a name or pattern as DOS keeps them: 8 for the name, 3 for the extension.
FcbName fcb_form(std::string_view text, bool pattern) {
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
  std::sort(needing_alias.begin(), needing_alias.end(),
            [&names](std::size_t a, std::size_t b) { return names[a] < names[b]; });

  std::unordered_map<std::string, unsigned> next_number;
  for (const std::size_t i : needing_alias) {
    std::string_view real = names[i];
    real.remove_prefix(std::min(real.find_first_not_of('.'), real.size()));
    const std::size_t dot = real.rfind('.');
    std::string base = alias_part(real.substr(0, dot), 6);
    if (base.empty()) base.push_back('_');
    const std::string ext =
        dot == std::string_view::npos ? std::string{} : alias_part(real.substr(dot + 1), 3);
    std::string suffix;
    if (!ext.empty()) suffix.append(".").append(ext);
    unsigned& number = next_number[base + suffix];
    for (;;) {
      ++number;
      std::string tail = std::to_string(number);
      tail.insert(tail.begin(), '~');
      std::string candidate = base.substr(0, 8 - std::min<std::size_t>(tail.size(), 7)) + tail;
      candidate += suffix;
      if (taken.insert(candidate).second) {
        result[i] = std::move(candidate);
        break;
      }
    }
  }
  return result;
}

bool has_wildcards(std::string_view pattern) {
  return pattern.find_first_of("*?") != std::string_view::npos;
}

bool match_dos_pattern(std::string_view pattern, std::string_view short_name) {
  const FcbName want = fcb_form(pattern, true);
  const FcbName name = fcb_form(short_name, false);
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i] != '?' && want[i] != name[i]) return false;
  }
  return true;
}

}  // namespace lorvane::platform
