#include "print/code_string.h"

#include <algorithm>

namespace lorvane::printer {

std::span<const std::uint8_t> code_bytes(std::span<const std::uint8_t> field) {
  const auto limited = field.first(std::min(field.size(), max_code_bytes));
  const auto end = std::find(limited.begin(), limited.end(), code_terminator);
  return limited.first(static_cast<std::size_t>(end - limited.begin()));
}

void send_code(print::OutputBuffer& out, std::span<const std::uint8_t> field) {
  out.emit(code_bytes(field));
}

}  // namespace lorvane::printer
