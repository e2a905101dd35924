#include "platform/dos/devices.h"

#include <array>
#include <utility>

namespace lorvane::platform {

bool parse_device_name(std::string_view path, DeviceName& device) {
  if (path.empty() || path.front() == '/') return false;
  const std::size_t last = path.find_last_of("\\/:");
  std::string_view name = last == std::string_view::npos ? path : path.substr(last + 1);
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() < 3 || name.size() > 4) return false;
  char upper[4] = {};
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    upper[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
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

}  // namespace lorvane::platform
