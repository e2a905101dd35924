#pragma once
// Turns the bytes a terminal sends into BIOS key codes and mouse events: plain and control
// characters, UTF-8 characters that code page 437 has, escape sequences of cursor and function
// keys (with their Shift, Alt and Ctrl forms), Alt by an Esc prefix or by the eighth bit, and
// xterm mouse reports (SGR and the older byte form).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace lorvane::platform {

enum class InputKind : std::uint8_t { key, press, release, move };

struct InputEvent {
  InputKind kind = InputKind::key;
  KeyCode key = 0;
  int button = 0;  // mouse driver button: 0 left, 1 right, 2 middle
  int row = 0;     // cell of a mouse event, from 0
  int col = 0;
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

class InputDecoder {
 public:
  // `utf8`: the terminal sends UTF-8; otherwise a byte from 0x80 up is a key with Meta held.
  explicit InputDecoder(bool utf8) : utf8_(utf8) {}

  // Decodes what forms whole keys and reports. An Esc or a sequence that may still go on waits
  // in the decoder for more bytes or for `expire`.
  void feed(std::string_view bytes, std::vector<InputEvent>& events);
  // True while bytes wait for the rest of their sequence.
  bool waiting() const { return !pending_.empty(); }
  // No more bytes came in time: a lone Esc is the Esc key, a broken sequence is dropped.
  void expire(std::vector<InputEvent>& events);

 private:
  // Decodes the item at the start of `input`: returns the bytes it took, 0 when it needs more.
  std::size_t decode_one(std::string_view input, bool final, std::vector<InputEvent>& events);
  std::size_t decode_escape(std::string_view input, bool final, std::vector<InputEvent>& events);
  std::size_t decode_high(std::string_view input, bool final, std::vector<InputEvent>& events);

  bool utf8_;
  std::string pending_;
};

// Everything at once, as if the terminal then went quiet: for tests and fuzzing.
std::vector<InputEvent> decode_input(std::string_view bytes, bool utf8);

}  // namespace lorvane::platform
