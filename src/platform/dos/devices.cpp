/*
 * Turns typed names into DOS devices or print queues. parse_device_name cuts a path down to its
 * last component, drops the extension and trailing spaces, folds ASCII case and looks the result
 * up in a fixed table. queue_named calls it first, so a device name never reaches the queue list,
 * and then matches queue names without regard to ASCII case.
 */
#include "platform/dos/devices.h"

#include <algorithm>
#include <array>
#include <utility>

namespace lorvane::platform {

namespace {

// Only ASCII letters are folded; bytes beyond ASCII compare as they are.
char upper_ascii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Queue names are told apart without regard to case, as the print server does.
bool same_letters(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return upper_ascii(x) == upper_ascii(y);
         });
}

}  // namespace

bool parse_device_name(std::string_view path, DeviceName& device) {
  if (path.empty() || path.front() == '/') return false;
  // Backslash, slash and colon all end a directory or drive part, so "C:\X\lpt1.txt" leaves
  // "lpt1.txt".
  const std::size_t last = path.find_last_of("\\/:");
  std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  // Every device name has three or four letters, and this check also keeps the copy within the
  // four-byte buffer.
  if (name.size() < 3 || name.size() > 4) return false;
  char upper[4] = {};
  for (std::size_t i = 0; i < name.size(); ++i) {
    upper[i] = upper_ascii(name[i]);
  }
  const std::string_view key(upper, name.size());
  static constexpr std::array<std::pair<std::string_view, DeviceName>, 10> names{{
      {"PRN", DeviceName::prn},
      {"LPT1", DeviceName::lpt1},
      {"LPT2", DeviceName::lpt2},
      {"COM1", DeviceName::com1},
      {"COM2", DeviceName::com2},
      {"COM3", DeviceName::com3},
      {"COM4", DeviceName::com4},
      {"AUX", DeviceName::aux},
      {"NUL", DeviceName::nul},
      {"CON", DeviceName::con},
  }};
  for (const auto& [text, value] : names) {
    if (key == text) {
      device = value;
      return true;
    }
  }
  return false;
}

const PrinterQueue* queue_named(const std::vector<PrinterQueue>& queues, std::string_view name,
                                std::size_t stored_max) {
  DeviceName device{};
  if (name.empty() || parse_device_name(name, device)) return nullptr;
  const PrinterQueue* prefixed = nullptr;
  int prefix_count = 0;
  for (const PrinterQueue& queue : queues) {
    // An exact match wins at once, even after prefix matches were counted.
    if (same_letters(queue.name, name)) return &queue;
    if (name.size() == stored_max && queue.name.size() > name.size() &&
        same_letters(std::string_view(queue.name).substr(0, name.size()), name)) {
      prefixed = &queue;
      ++prefix_count;
    }
  }
  // Two queues beginning with the same stored name make it ambiguous: with stored_max 8,
  // "LASERJET" against "LASERJET_A" and "LASERJET_B" names neither.
  return prefix_count == 1 ? prefixed : nullptr;
}

}  // namespace lorvane::platform
