#pragma once
// Printer control strings: bytes ended by 0xFF in a field of the settings record.

#include <cstddef>
#include <cstdint>
#include <span>

#include "print/output_buffer.h"

namespace lorvane::printer {

inline constexpr std::uint8_t code_terminator = 0xFF;
// No more than this many bytes of a string are ever sent or entered.
inline constexpr std::size_t max_code_bytes = 9;

// The bytes of a control string that are sent: up to the first 0xFF, at most nine.
std::span<const std::uint8_t> code_bytes(std::span<const std::uint8_t> field);

// Appends the string's bytes to the output buffer; the caller writes the buffer.
void send_code(print::OutputBuffer& out, std::span<const std::uint8_t> field);

}  // namespace lorvane::printer
