#include "text/utf8_text.h"

#include <algorithm>
#include <cstring>

namespace lorvane::print {

std::size_t first_at_least(const std::uint8_t* bytes, std::size_t from, std::size_t to,
                           std::uint8_t least) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t low7 = 0x7F7F7F7F7F7F7F7F;
  constexpr std::uint64_t highs = 0x8080808080808080;
  const std::uint64_t add = ones * static_cast<std::uint8_t>(0x80 - least);
  for (; from + 8 <= to; from += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + from, 8);
    // No byte's sum carries into the next: 0x7F + 0x01 is the most it holds.
    if (((((word & low7) + add) | word) & highs) != 0) break;
  }
  while (from < to && bytes[from] < least) ++from;
  return from;
}

std::size_t utf8_clean_prefix(std::span<const std::uint8_t> bytes) {
  const std::uint8_t* const b = bytes.data();
  const std::size_t size = bytes.size();
  const auto follows = [&](std::size_t at) { return (b[at] & 0xC0) == 0x80; };
  std::size_t at = 0;
  // The checks of decode_char, on the first two bytes: no over-long form, no surrogate, nothing
  // past U+10FFFF, and from two bytes on nothing below U+00A0.
  while (at < size) {
    std::uint64_t word;
    if (at + 8 <= size && (std::memcpy(&word, b + at, 8), (word & 0x8080808080808080) == 0)) {
      at += 8;
      continue;
    }
    const std::uint8_t lead = b[at];
    if (lead < 0x80) {
      ++at;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      if (at + 2 > size || !follows(at + 1) || (lead == 0xC2 && b[at + 1] < 0xA0)) break;
      at += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      if (at + 3 > size || !follows(at + 1) || !follows(at + 2)) break;
      if ((lead == 0xE0 && b[at + 1] < 0xA0) || (lead == 0xED && b[at + 1] >= 0xA0)) break;
      at += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      if (at + 4 > size || !follows(at + 1) || !follows(at + 2) || !follows(at + 3)) break;
      if ((lead == 0xF0 && b[at + 1] < 0x90) || (lead == 0xF4 && b[at + 1] >= 0x90)) break;
      at += 4;
    } else {
      break;
    }
  }
  return at;
}

// The columns of valid UTF-8 text without tabs (a control byte takes one, as it is placed).
std::uint32_t utf8_columns(const std::uint8_t* bytes, std::size_t count) {
  std::uint32_t columns = 0;
  for (std::size_t at = 0; at < count;) {
    const std::size_t length = utf8_length(bytes[at]);
    columns +=
        length == 1 ? 1 : static_cast<std::uint32_t>(display_width(utf8_char(bytes + at, length)));
    at += length;
  }
  return columns;
}

void Transcoder::run(std::span<const std::uint8_t> block, std::vector<std::uint8_t>& to) {
  to_ = &to;
  std::size_t at = 0;
  if (partial_.length != 0) {
    at = complete_partial(block);
    if (at > block.size()) return;
  }
  // Code page 437 shows 0x7F as a character of its own.
  const std::uint8_t ascii_end = encoding_ == TextEncoding::cp437 ? 0x7F : 0x80;
  while (at < block.size()) {
    const std::uint8_t byte = block[at];
    if (byte < ascii_end) {
      const std::size_t end = first_at_least(block.data(), at + 1, block.size(), ascii_end);
      to.insert(to.end(), block.begin() + static_cast<std::ptrdiff_t>(at),
                block.begin() + static_cast<std::ptrdiff_t>(end));
      at = end;
      continue;
    }
    if (encoding_ == TextEncoding::cp437) {
      if (byte != 0xFF) put_char(cp437_char(byte));  // 0xFF is never printed
      ++at;
      continue;
    }
    const Decoded decoded = decode_char(block.subspan(at), encoding_);
    if (decoded.length == 0) {  // cut by the block's end
      partial_.length = static_cast<std::uint8_t>(block.size() - at);
      std::copy(block.begin() + static_cast<std::ptrdiff_t>(at), block.end(),
                partial_.bytes.begin());
      return;
    }
    if (decoded.valid && decoded.length > 1 && decoded.ch >= 0xA0) {
      to.insert(to.end(), block.begin() + static_cast<std::ptrdiff_t>(at),
                block.begin() + static_cast<std::ptrdiff_t>(at + decoded.length));
    } else {
      put_char(decoded);
    }
    at += decoded.length;
  }
}

void Transcoder::finish(std::vector<std::uint8_t>& to) {
  to_ = &to;
  const std::array<std::uint8_t, 4> bytes = partial_.bytes;
  const std::span<const std::uint8_t> rest(bytes.data(), partial_.length);
  partial_.length = 0;
  for (std::size_t at = 0; at < rest.size();) {
    Decoded decoded = decode_char(rest.subspan(at), encoding_);
    if (decoded.length == 0) decoded = {replacement_char, 1, false};
    put_char(decoded);
    at += decoded.length;
  }
}

// The characters that begin in the bytes the last block cut off; answers where the block's
// own characters begin, or past its end when it too ends inside the character.
std::size_t Transcoder::complete_partial(std::span<const std::uint8_t> block) {
  std::array<std::uint8_t, 8> bytes{};
  const std::size_t carried = partial_.length;
  const std::size_t taken = std::min<std::size_t>(block.size(), 4);
  std::copy_n(partial_.bytes.begin(), carried, bytes.begin());
  std::copy_n(block.begin(), taken, bytes.begin() + static_cast<std::ptrdiff_t>(carried));
  const std::span<const std::uint8_t> joined(bytes.data(), carried + taken);
  partial_.length = 0;
  std::size_t at = 0;
  while (at < carried) {
    const Decoded decoded = decode_char(joined.subspan(at), encoding_);
    if (decoded.length == 0) {  // the block is too short to complete it
      partial_.length = static_cast<std::uint8_t>(joined.size() - at);
      std::copy(joined.begin() + static_cast<std::ptrdiff_t>(at), joined.end(),
                partial_.bytes.begin());
      return block.size() + 1;
    }
    put_char(decoded);
    at += decoded.length;
  }
  return at - carried;
}

void Transcoder::put_char(const Decoded& decoded) {
  const bool control = decoded.ch >= 0x80 && decoded.ch < 0xA0;
  put_char(decoded.valid && !control ? decoded.ch : replacement_char);
}

void Transcoder::put_char(char32_t ch) {
  std::array<std::uint8_t, 4> bytes{};
  const std::size_t length = encode_utf8(ch, bytes.data());
  to_->insert(to_->end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
}

// A raw printer's bytes for a character: its code page 437 byte, else "?" (and a blank for the
// second column of a wide one; nothing for one of no width).
std::size_t raw_form(char32_t ch, std::array<std::uint8_t, 2>& raw) {
  if (ch < 0x80) {
    raw[0] = static_cast<std::uint8_t>(ch);
    return 1;
  }
  if (const std::optional<std::uint8_t> byte = cp437_byte(ch)) {
    // 0xFF is the no-break space, and a byte the printer is never sent.
    raw[0] = *byte == 0xFF ? ' ' : *byte < 0x20 ? '?' : *byte;
    return 1;
  }
  const int width = display_width(ch);
  raw[0] = '?';
  raw[1] = ' ';
  return static_cast<std::size_t>(width);
}

}  // namespace lorvane::print
