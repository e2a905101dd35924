/*
 * Checks key_from_name, which turns a key name into a 16-bit BIOS-style code, and key_name, which
 * turns a code back into the same name. Alt and function keys have a zero low byte (F1 is 0x3B00,
 * Alt-P 0x1900), and letter case shows only in the low byte ("V" 0x2F56, "v" 0x2F76).
 */
#include "platform/keys.h"

#include <gtest/gtest.h>

namespace lorvane::platform {
namespace {

TEST(Keys, NamesGiveBiosCodes) {
  const struct {
    const char* name;
    KeyCode code;
  } cases[] = {
      {"Enter", 0x1C0D},  {"Esc", 0x011B},   {"Tab", 0x0F09},   {"Backspace", 0x0E08},
      {"Space", 0x3920},  {"F1", 0x3B00},    {"F10", 0x4400},   {"PgDn", 0x5100},
      {"Up", 0x4800},     {"Alt-P", 0x1900}, {"Alt-A", 0x1E00}, {"Ctrl-S", 0x1F13},
      {"Ctrl-Q", 0x1011}, {"V", 0x2F56},     {"v", 0x2F76},     {"1", 0x0231},
      {"\\", 0x2B5C},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(key_from_name(c.name).has_value());
    EXPECT_EQ(*key_from_name(c.name), c.code);
  }
}

TEST(Keys, UnknownNamesAreRefused) {
  EXPECT_FALSE(key_from_name("F11").has_value());
  EXPECT_FALSE(key_from_name("Alt-1").has_value());
  EXPECT_FALSE(key_from_name("Hyper-X").has_value());
}

TEST(Keys, NamesRoundTrip) {
  for (const char* name : {"Enter", "F5", "Alt-X", "Ctrl-B", "PgUp", "q", "#"}) {
    EXPECT_EQ(key_name(*key_from_name(name)), name);
  }
}

}  // namespace
}  // namespace lorvane::platform
