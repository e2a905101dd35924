/*
 * Converts between characters, key names and BIOS key codes for a US layout, with the scan code in
 * the high byte and the character in the low byte. One table gives the scan codes of the letters,
 * one those of the other typed characters, and a third maps names such as "PgDn" to codes.
 * key_from_name and key_name read the tables in both directions and try the same forms in turn:
 * table name, function key, Alt or Ctrl letter, single printable character, and finally a hex
 * number in key_name.
 */
#include "platform/keys.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace lorvane::platform {

namespace {

// Scan codes of the letters A to Z on a US keyboard.
constexpr std::array<std::uint8_t, 26> letter_scans = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};

// Pairs a character with the scan code of the key that types it; a shifted and an unshifted
// character share one scan code.
struct CharKey {
  char ch;
  std::uint8_t scan;
};

// Every other printable character with the scan code of the key that types it.
constexpr std::array<CharKey, 47> char_keys = {{
    {'1', 0x02},  {'!', 0x02},  {'2', 0x03},    {'@', 0x03},  {'3', 0x04},  {'#', 0x04},
    {'4', 0x05},  {'$', 0x05},  {'5', 0x06},    {'%', 0x06},  {'6', 0x07},  {'^', 0x07},
    {'7', 0x08},  {'&', 0x08},  {'8', 0x09},    {'*', 0x09},  {'9', 0x0A},  {'(', 0x0A},
    {'0', 0x0B},  {')', 0x0B},  {'-', 0x0C},    {'_', 0x0C},  {'=', 0x0D},  {'+', 0x0D},
    {'[', 0x1A},  {'{', 0x1A},  {']', 0x1B},    {'}', 0x1B},  {';', 0x27},  {':', 0x27},
    {'\'', 0x28}, {'"', 0x28},  {'`', 0x29},    {'~', 0x29},  {'\\', 0x2B}, {'|', 0x2B},
    {',', 0x33},  {'<', 0x33},  {'.', 0x34},    {'>', 0x34},  {'/', 0x35},  {'?', 0x35},
    {' ', 0x39},  {'\r', 0x1C}, {'\x1b', 0x01}, {'\t', 0x0F}, {'\b', 0x0E},
}};

struct NamedKey {
  std::string_view name;
  KeyCode code;
};

// Both converters look here first, so a code listed here is always named by its entry: 0x3920 is
// "Space", never " ".
constexpr std::array<NamedKey, 16> named_keys = {{
    {"Enter", key::enter},
    {"Esc", key::escape},
    {"Tab", key::tab},
    {"Backspace", key::backspace},
    {"Space", key::space},
    {"Home", key::home},
    {"Up", key::up},
    {"PgUp", key::page_up},
    {"Left", key::left},
    {"Right", key::right},
    {"End", key::end},
    {"Down", key::down},
    {"PgDn", key::page_down},
    {"Ins", key::insert},
    {"Del", key::del},
    {"ShiftTab", 0x0F00},
}};

// Compares byte by byte after tolower, so names match in any case; strings of different lengths
// never match.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

// Either case gives the same table index; anything outside A to Z gives 0, which alt_letter then
// puts in the high byte.
std::uint8_t letter_scan_code(char letter) {
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'A' || upper > 'Z') return 0;
  return letter_scans[static_cast<std::size_t>(upper - 'A')];
}

std::optional<KeyCode> key_for_char(char ch) {
  const auto byte = static_cast<unsigned char>(ch);
  // Letters keep their own case in the low byte: 'a' and 'A' share the scan code and differ only
  // in the character.
  if (std::isalpha(byte)) return static_cast<KeyCode>(letter_scan_code(ch) << 8 | byte);
  for (const CharKey& entry : char_keys) {
    if (entry.ch == ch) return static_cast<KeyCode>(entry.scan << 8 | byte);
  }
  return std::nullopt;
}

KeyCode alt_letter(char letter) {
  return static_cast<KeyCode>(letter_scan_code(letter) << 8);
}

KeyCode ctrl_letter(char letter) {
  const int upper = std::toupper(static_cast<unsigned char>(letter));
  return static_cast<KeyCode>(letter_scan_code(letter) << 8 | (upper - 'A' + 1));
}

std::optional<KeyCode> key_from_name(std::string_view name) {
  for (const NamedKey& entry : named_keys) {
    if (equal_ignoring_case(entry.name, name)) return entry.code;
  }
  // Two or three characters starting with F give only F1 to F10; "F0", "F11" or "Fx" give nothing
  // rather than falling through to the single-character case below.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    int number = 0;
    for (char c : name.substr(1)) {
      if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
      number = number * 10 + (c - '0');
    }
    // Function keys are 0x100 apart, so "F5" gives 0x3B00 + 4 × 0x100 = 0x3F00.
    if (number >= 1 && number <= 10) return static_cast<KeyCode>(key::f1 + (number - 1) * 0x100);
    return std::nullopt;
  }
  // Only a letter is passed on, because alt_letter of anything else would give 0.
  if (name.size() == 5 && equal_ignoring_case(name.substr(0, 4), "Alt-") &&
      std::isalpha(static_cast<unsigned char>(name[4])))
    return alt_letter(name[4]);
  if (name.size() == 6 && equal_ignoring_case(name.substr(0, 5), "Ctrl-") &&
      std::isalpha(static_cast<unsigned char>(name[5])))
    return ctrl_letter(name[5]);
  // A lone "f" or "F" reaches here, since the function-key check needs at least two characters.
  if (name.size() == 1) return key_for_char(name[0]);
  return std::nullopt;
}

std::string key_name(KeyCode code) {
  for (const NamedKey& entry : named_keys) {
    if (entry.code == code) return std::string(entry.name);
  }
  const std::uint8_t ch = key_char(code);
  const std::uint8_t scan = key_scan(code);
  // Character 0 with scan codes 0x3B to 0x44 names F1 to F10, matching key::f1 and key::f10; scan
  // 0x3F gives 0x3F - 0x3A = 5, so "F5".
  if (ch == 0 && scan >= 0x3B && scan <= 0x44)
    return std::string(1, 'F').append(std::to_string(scan - 0x3A));
  // A letter's scan code with character 0 is an Alt key, and with the letter's place in the
  // alphabet (19 for S) it is a Ctrl key; a typed letter fits neither and is named by the
  // printable case below.
  for (int i = 0; i < 26; ++i) {
    if (letter_scans[static_cast<std::size_t>(i)] != scan) continue;
    const char letter = static_cast<char>('A' + i);
    if (ch == 0) return std::string("Alt-").append(1, letter);
    if (ch == i + 1) return std::string("Ctrl-").append(1, letter);
  }
  if (ch >= 0x20 && ch < 0x7F) return std::string(1, static_cast<char>(ch));
  char buffer[8];
  // Anything else is written as four hex digits, for example 0x5400 gives "0x5400"; the buffer
  // holds "0x", four digits and the terminator.
  std::snprintf(buffer, sizeof buffer, "0x%04X", code);
  return buffer;
}

}  // namespace lorvane::platform
