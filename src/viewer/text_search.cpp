// The search scans for one byte of the text with memchr and compares around each hit, so that
// it runs at the speed of memory on text where that byte is rare.

#include "viewer/text_search.h"

#include <cstring>

namespace lorvane::viewer {

namespace {

constexpr std::uint8_t fold(std::uint8_t byte) {
  return byte >= 'A' && byte <= 'Z' ? static_cast<std::uint8_t>(byte | 0x20) : byte;
}

// How common a byte is in prose: higher is rarer.
int rarity(std::uint8_t byte) {
  constexpr std::string_view common = " etaoinshrdlcumwfgypbvkjxqz";
  const std::size_t at = common.find(static_cast<char>(byte));
  return at == std::string_view::npos ? static_cast<int>(common.size()) : static_cast<int>(at);
}

}  // namespace

std::optional<std::string> encode_search_text(std::string_view typed,
                                              print::TextEncoding encoding) {
  std::string out;
  for (const char c : typed) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (encoding == print::TextEncoding::cp437 || byte < 0x80) {
      out += c;
      continue;
    }
    const char32_t ch = print::cp437_char(byte);
    if (encoding == print::TextEncoding::utf8) {
      std::uint8_t bytes[4];
      const std::size_t length = print::encode_utf8(ch, bytes);
      out.append(reinterpret_cast<const char*>(bytes), length);
      continue;
    }
    bool found = false;
    for (unsigned b = 0x80; b <= 0xFF && !found; ++b) {
      if (print::latin1_char(static_cast<std::uint8_t>(b)) == ch) {
        out += static_cast<char>(b);
        found = true;
      }
    }
    if (!found) return std::nullopt;
  }
  return out;
}

TextSearch::TextSearch(std::string_view text) : text_(text) {
  for (char& c : text_) {
    const auto folded = fold(static_cast<std::uint8_t>(c));
    fold_ = fold_ || (folded >= 'a' && folded <= 'z');
    c = static_cast<char>(folded);
  }
  for (std::size_t i = 1; i < text_.size(); ++i) {
    if (rarity(static_cast<std::uint8_t>(text_[i])) >
        rarity(static_cast<std::uint8_t>(text_[anchor_]))) {
      anchor_ = i;
    }
  }
}

std::optional<std::size_t> TextSearch::find(std::span<std::uint8_t> block) const {
  if (block.size() < text_.size()) return std::nullopt;
  if (fold_) {
    for (std::uint8_t& byte : block) byte = fold(byte);
  }
  const auto anchor = static_cast<unsigned char>(text_[anchor_]);
  const std::uint8_t* const first = block.data();
  // Hits of the anchor byte that leave room for the text around them.
  const std::uint8_t* from = first + anchor_;
  const std::uint8_t* const end = first + block.size() - (text_.size() - 1 - anchor_);
  while (from < end) {
    const void* hit = std::memchr(from, anchor, static_cast<std::size_t>(end - from));
    if (hit == nullptr) return std::nullopt;
    const std::uint8_t* start = static_cast<const std::uint8_t*>(hit) - anchor_;
    if (std::memcmp(start, text_.data(), text_.size()) == 0) {
      return static_cast<std::size_t>(start - first);
    }
    from = static_cast<const std::uint8_t*>(hit) + 1;
  }
  return std::nullopt;
}

}  // namespace lorvane::viewer
