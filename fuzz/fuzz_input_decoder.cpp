// Feeds what a terminal may send (keys, mouse reports, control strings, pastes, garbage) to the
// input decoder: no crash, events that make sense (pasted text is never a control), and the same
// events however the bytes are split into reads.
//
// Input: byte 0 picks the character set (bit 0: UTF-8, else bit 1: ISO-8859-1 characters, else
// the C locale's Meta bit), byte 1 seeds the sizes of the reads, the rest is what the terminal
// sent.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/input_decoder.h"

namespace {

using namespace lorvane::platform;

HighCharacters latin1() {
  HighCharacters high{};
  for (int byte = 0xA0; byte <= 0xFF; ++byte) high[static_cast<std::size_t>(byte - 0x80)] = byte;
  return high;
}

void check(bool condition) {
  if (!condition) std::abort();
}

// The bytes in reads of sizes 1 to 64 drawn from `seed`; the terminal goes quiet at the end.
std::vector<InputEvent> decode_in_reads(std::string_view bytes, bool utf8,
                                        const HighCharacters& high, std::uint32_t seed) {
  InputDecoder decoder(utf8, high);
  std::vector<InputEvent> events;
  while (!bytes.empty()) {
    seed = seed * 1103515245u + 12345u;
    const std::size_t size = std::min<std::size_t>(bytes.size(), 1 + (seed >> 16) % 64);
    decoder.feed(bytes.substr(0, size), events);
    bytes.remove_prefix(size);
  }
  decoder.expire(events);
  check(!decoder.waiting());
  return events;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  static const HighCharacters latin1_characters = latin1();
  const bool utf8 = (data[0] & 1) != 0;
  const HighCharacters high = !utf8 && (data[0] & 2) != 0 ? latin1_characters : HighCharacters{};
  const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);

  const std::vector<InputEvent> whole = decode_input(bytes, utf8, high);
  check(whole.size() <= bytes.size());
  for (const InputEvent& event : whole) {
    check(event.row >= 0 && event.col >= 0);
    if (event.kind == InputKind::key) {
      check(event.key != 0);
    } else if (event.kind == InputKind::paste) {
      check(key_char(event.key) >= 0x20 && key_char(event.key) != 0x7F);  // never a control
    } else if (event.kind == InputKind::wheel) {
      check(event.notches == 1 || event.notches == -1);
    } else {
      check(event.button >= 0 && event.button <= 2);
    }
  }

  check(decode_in_reads(bytes, utf8, high, data[1]) == whole);
  InputDecoder decoder(utf8, high);
  std::vector<InputEvent> one_by_one;
  for (const char byte : bytes) decoder.feed(std::string_view(&byte, 1), one_by_one);
  decoder.expire(one_by_one);
  check(one_by_one == whole);
  return 0;
}
