#pragma once
// Looking for a text in blocks of a file: the text in the file's encoding, ASCII letters matched
// in either case.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "text/text_encoding.h"

namespace lorvane::viewer {

// The typed text (code page 437 bytes) as a file in `encoding` (resolved) holds it; none when a
// character of it cannot occur there.
std::optional<std::string> encode_search_text(std::string_view typed, print::TextEncoding encoding);

class TextSearch {
 public:
  explicit TextSearch(std::string_view text);  // non-empty, in the file's encoding
  std::size_t size() const { return text_.size(); }
  // The offset of the first match in `block`, or none. The block is folded to lower case in
  // place when the text holds letters.
  std::optional<std::size_t> find(std::span<std::uint8_t> block) const;

 private:
  std::string text_;        // folded
  bool fold_ = false;       // the text holds ASCII letters
  std::size_t anchor_ = 0;  // the byte of the text looked for first: the rarest in prose
};

}  // namespace lorvane::viewer
