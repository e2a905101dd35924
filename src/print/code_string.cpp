/*
 * Reads printer control strings out of the settings record: code_bytes bounds a field, send_code
 * queues those bytes and code_field picks a field by index.
 */
#include "print/code_string.h"

#include <algorithm>

namespace lorvane::printer {

std::span<const std::uint8_t> code_bytes(std::span<const std::uint8_t> field) {
  const auto limited = field.first(std::min(field.size(), max_code_bytes));
  const auto end = std::find(limited.begin(), limited.end(), code_terminator);
  // Example: a field beginning 1B 40 FF gives two bytes, and one with no FF in its first nine
  // gives all nine.
  return limited.first(static_cast<std::size_t>(end - limited.begin()));
}

void send_code(print::OutputBuffer& out, std::span<const std::uint8_t> field) {
  out.emit(code_bytes(field));
}

std::span<std::uint8_t> code_field(SettingsRecord& settings, std::size_t index) {
  switch (index) {
    case 0:
      return settings.code_init;
    case 1:
      return settings.code_formfeed;
    case 2:
      return settings.code_special;
    case 3:
      return settings.code_pica;
    case 4:
      return settings.code_compress;
    case 5:
      return settings.code_nlq;
    default:
      return settings.code_end;
  }
}

}  // namespace lorvane::printer
