// Feeds any text as the text settings file, as a user may have edited it: no crash, the text
// written back reads as the same settings, and writing those again gives the same text.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "config/text_settings.h"

namespace {

using lorvane::config::TextSettings;

bool same(const TextSettings& a, const TextSettings& b) {
  return a.paper == b.paper && a.pdf_font == b.pdf_font && a.queue_choices == b.queue_choices &&
         a.file_encodings == b.file_encodings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TextSettings first;
  lorvane::config::read_text_settings(first,
                                     std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string text = lorvane::config::text_settings_text(first);
  TextSettings second;
  lorvane::config::read_text_settings(second, text);
  if (!same(first, second)) std::abort();
  if (lorvane::config::text_settings_text(second) != text) std::abort();
  return 0;
}
