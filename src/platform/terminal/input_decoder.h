#pragma once
// Turns the bytes a terminal sends into BIOS key codes and mouse events: plain and control
// characters, UTF-8 characters that code page 437 has, escape sequences of cursor and function
// keys (with their Shift, Alt and Ctrl forms), Alt by an Esc prefix or by the eighth bit, the
// characters of a single-byte locale, and xterm mouse reports (SGR and the older byte form).
// Control strings (OSC, DCS, APC, PM, SOS) and control sequences nobody asked for are skipped
// whole, whatever their length, keeping no more than their state. Text between the bracketed
// paste marks comes as pasted characters, never as keys.
// How the bytes are split into reads never changes what they decode to.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keys.h"

namespace lorvane::platform {

// `paste`: a character of pasted text, `key` the key that types it. Never a control: line ends
// inside a paste come as one blank (those at its start and end are dropped), a tab as a blank,
// other controls and escape sequences not at all.
enum class InputKind : std::uint8_t { key, press, release, move, wheel, paste };

struct InputEvent {
  InputKind kind = InputKind::key;
  KeyCode key = 0;
  int button = 0;  // mouse driver button: 0 left, 1 right, 2 middle
  int row = 0;     // cell of a mouse event, from 0
  int col = 0;
  int notches = 0;  // of the wheel: positive towards the user
  friend bool operator==(const InputEvent&, const InputEvent&) = default;
};

// The characters of the bytes 0x80 to 0xFF in a single-byte character set, 0 where a byte is
// none (or a C1 control).
using HighCharacters = std::array<char32_t, 128>;
// Those of the current locale (LC_CTYPE): all 0 in the C locale and in multi-byte ones.
HighCharacters locale_high_characters();

class InputDecoder {
 public:
  // `utf8`: the terminal sends UTF-8. Otherwise a byte from 0x80 up is the character `high` gives
  // it, or else a key with Meta held.
  explicit InputDecoder(bool utf8, const HighCharacters& high = {}) : utf8_(utf8), high_(high) {}

  // Decodes what forms whole keys and reports. An Esc or a sequence that may still go on waits
  // in the decoder for more bytes or for `expire`.
  void feed(std::string_view bytes, std::vector<InputEvent>& events);
  // True while bytes wait for the rest of their sequence. Inside a control string or a paste
  // nothing waits: they go on however long the terminal pauses.
  bool waiting() const { return !pending_.empty() || skipping_; }
  // No more bytes came in time: a lone Esc is the Esc key, a broken sequence is dropped. An Esc
  // alone inside a control string ends the string, so that one never ended cannot hold the
  // keyboard.
  void expire(std::vector<InputEvent>& events);

 private:
  // Decodes the item at the start of `input`: returns the bytes it took, 0 when it needs more.
  std::size_t decode_one(std::string_view input, bool final, std::vector<InputEvent>& events);
  std::size_t decode_escape(std::string_view input, bool final, std::vector<InputEvent>& events);
  // A control sequence whose parameters start at `start` (after ESC [ or the C1 CSI).
  std::size_t decode_csi(std::string_view input, std::size_t start, bool final,
                         std::vector<InputEvent>& events);
  std::size_t decode_high(std::string_view input, bool final, std::vector<InputEvent>& events);
  // Reads the character at the start of `input` (from 0x80 up): returns the bytes it took, 0
  // when it needs more; `character` the code page 437 byte, 0 when there is none, and `meta`
  // when the byte is no character but a key with Meta held.
  std::size_t read_high(std::string_view input, bool final, std::uint8_t& character,
                        bool& meta) const;
  // A C1 control (0x80 to 0x9F) rather than a character or a Meta key.
  bool c1_control(std::uint8_t byte) const;
  // Drops the rest of an over-long sequence: returns the bytes it took.
  std::size_t skip(std::string_view input);
  // Drops the bytes of a control string up to its end: returns the bytes it took.
  std::size_t skip_string(std::string_view input, bool final);
  std::size_t decode_paste(std::string_view input, bool final, std::vector<InputEvent>& events);
  void add_pasted(std::vector<InputEvent>& events, KeyCode code);

  bool utf8_;
  HighCharacters high_;
  std::string pending_;
  // Inside a sequence too long to be one a terminal sends: its bytes are dropped up to its end,
  // however they are split into reads.
  bool skipping_ = false;
  enum class Inside : std::uint8_t { nothing, osc, control_string, paste };
  Inside inside_ = Inside::nothing;
  bool pasted_text_ = false;       // this paste has given a character
  bool paste_line_ended_ = false;  // and line ends have come since
  std::size_t paste_mark_ = 0;     // bytes of the paste's end mark read so far
};

// Everything at once, as if the terminal then went quiet: for tests and fuzzing.
std::vector<InputEvent> decode_input(std::string_view bytes, bool utf8,
                                     const HighCharacters& high = {});

}  // namespace lorvane::platform
