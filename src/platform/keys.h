#pragma once
// BIOS key codes as a PC with a US layout gives them: scan code in the high byte, character in
// the low byte; extended keys have character 0.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane::platform {

using KeyCode = std::uint16_t;

namespace key {
inline constexpr KeyCode enter = 0x1C0D;
inline constexpr KeyCode escape = 0x011B;
inline constexpr KeyCode tab = 0x0F09;
inline constexpr KeyCode backspace = 0x0E08;
inline constexpr KeyCode space = 0x3920;
inline constexpr KeyCode f1 = 0x3B00;  // F1 to F10 follow at 0x0100 steps
inline constexpr KeyCode f10 = 0x4400;
inline constexpr KeyCode home = 0x4700;
inline constexpr KeyCode up = 0x4800;
inline constexpr KeyCode page_up = 0x4900;
inline constexpr KeyCode left = 0x4B00;
inline constexpr KeyCode right = 0x4D00;
inline constexpr KeyCode end = 0x4F00;
inline constexpr KeyCode down = 0x5000;
inline constexpr KeyCode page_down = 0x5100;
inline constexpr KeyCode insert = 0x5200;
inline constexpr KeyCode del = 0x5300;
// Suspends the program, as in any terminal program, and never reaches it as a key.
inline constexpr KeyCode ctrl_z = 0x2C1A;
}  // namespace key

inline constexpr std::uint8_t key_char(KeyCode code) {
  return code & 0xFF;
}
inline constexpr std::uint8_t key_scan(KeyCode code) {
  return code >> 8;
}

// The scan code of a letter key (either case).
std::uint8_t letter_scan_code(char letter);
// The key code a printable ASCII character gives when typed (shifted where needed).
std::optional<KeyCode> key_for_char(char ch);
KeyCode alt_letter(char letter);
KeyCode ctrl_letter(char letter);

// Names for scripting and diagnostics: "Enter", "Esc", "F5", "Alt-P", "Ctrl-S", "PgDn", "a", "#".
std::optional<KeyCode> key_from_name(std::string_view name);
std::string key_name(KeyCode code);

}  // namespace lorvane::platform
