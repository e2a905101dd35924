#pragma once
// Printer control strings: bytes ended by 0xFF in a field of the settings record.

#include <cstddef>
#include <cstdint>
#include <span>

#include "print/output_buffer.h"
#include "ui/settings_record.h"

namespace lorvane::printer {

inline constexpr std::uint8_t code_terminator = 0xFF;
// No more than this many bytes of a string are ever sent or entered.
inline constexpr std::size_t max_code_bytes = 9;

// The bytes of a control string that are sent: up to the first 0xFF, at most nine.
std::span<const std::uint8_t> code_bytes(std::span<const std::uint8_t> field);

inline constexpr std::size_t code_field_count = 7;
// The seven control strings in the record's order: init, form feed, special, pica, compress,
// near letter quality, end (an index past the end gives the end string).
std::span<std::uint8_t> code_field(SettingsRecord& settings, std::size_t index);

// Appends the string's bytes to the output buffer; the caller writes the buffer.
void send_code(print::OutputBuffer& out, std::span<const std::uint8_t> field);

}  // namespace lorvane::printer
