#pragma once
// Text encodings of the files the program shows and prints: code page 437 (the PC's own),
// UTF-8 (most Linux text) and Latin-1 (read as Windows-1252). One character at a time, with
// the cells or columns it takes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lorvane::print {

enum class TextEncoding : std::uint8_t { automatic, utf8, cp437, latin1 };

// Names as shown and stored: "Auto", "UTF-8", "CP437", "Latin-1"; parsing ignores case, and
// takes "utf8", "437", "iso-8859-1" and "windows-1252" too.
std::string_view encoding_name(TextEncoding encoding);
std::optional<TextEncoding> parse_encoding(std::string_view text);

// How much of a file's start decides `automatic`.
inline constexpr std::size_t encoding_sample_size = 64 * 1024;

// `automatic` resolved from the file's first bytes: UTF-8 when they are valid UTF-8 and hold a
// byte from 0x80 up, else code page 437. A sequence cut by the sample's end counts as valid
// unless the sample is the whole file. Other encodings are returned as they are.
TextEncoding resolve_encoding(TextEncoding chosen, std::span<const std::uint8_t> sample,
                              bool whole_file);

inline constexpr char32_t replacement_char = 0xFFFD;

// One character from the start of non-empty `bytes`, in a resolved encoding. A length of 0
// means `bytes` ends inside a UTF-8 sequence that more bytes may complete. An invalid byte
// (UTF-8), or a Windows-1252 byte that stands for nothing, is one byte of replacement_char
// with valid false.
struct Decoded {
  char32_t ch = 0;
  std::uint8_t length = 0;
  bool valid = true;
};
Decoded decode_char(std::span<const std::uint8_t> bytes, TextEncoding resolved);

// Cells on a terminal, columns on paper, from the Unicode data (text/unicode_table.h): 0 for
// marks of every script and format characters, 2 for East Asian wide characters and emoji,
// else 1 (control characters are for callers to handle).
int display_width(char32_t ch);

// Code page 437 both ways: the character each byte shows (0x01-0x1F and 0x7F the PC's symbols)
// and the byte for a character (ASCII as itself; none where code page 437 has no such
// character).
char32_t cp437_char(std::uint8_t byte);
std::optional<std::uint8_t> cp437_byte(char32_t ch);
// Latin-1 read as Windows-1252: 0x80-0x9F are the Windows characters, replacement_char where
// Windows-1252 has none.
char32_t latin1_char(std::uint8_t byte);

// The UTF-8 form of `ch` into `out` (room for 4 bytes); its length.
std::size_t encode_utf8(char32_t ch, std::uint8_t* out);

}  // namespace lorvane::print
