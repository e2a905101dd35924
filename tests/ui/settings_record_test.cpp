/*
 * Checks that SettingsRecord::defaults() produces a fixed image of settings_record_size bytes, and
 * that 16-bit fields are stored low byte first in the raw bytes. expected_defaults builds the
 * reference image on its own, so the first test can compare the two offset by offset.
 */
#include "ui/settings_record.h"

#include <gtest/gtest.h>

#include <vector>

namespace lorvane {
namespace {

// The built-in record, byte for byte, as a first run writes it.
std::vector<std::uint8_t> expected_defaults() {
  // Every byte not set below stays zero, so the reference image is just the listed offsets over a
  // zero background.
  std::vector<std::uint8_t> b(settings_record_size, 0);
  const std::uint8_t head[] = {0x07, 0x31, 0x1F, 0x6E, 0x09, 0x01, 0x00, 0x00, '*', '.', '*'};
  std::copy(std::begin(head), std::end(head), b.begin());
  b[74] = '1';
  b[75] = '0';
  b[76] = 0x07;
  const char box[] = "+++++|-++++#";
  std::copy(box, box + 12, b.begin() + 81);
  // The 0xFF run covers offsets 96 to 183, and offset 107 inside it is overwritten on the next
  // line, so this fill has to come first.
  std::fill(b.begin() + 96, b.begin() + 184, 0xFF);
  b[107] = 0x0C;
  b[184] = 0x42;
  b[192] = 80;
  b[198] = 8;
  b[207] = 66;
  b[209] = 8;
  b[211] = 58;
  b[213] = 1;
  b[300] = 80;
  b[302] = 132;
  b[304] = 1;
  b[309] = 0x58;
  b[310] = 0xC8;
  b[312] = 1;
  b[316] = 0x4E;
  b[317] = 0x08;
  const std::uint8_t device[] = {40, 3, 'p', 'r', 'n'};
  std::copy(std::begin(device), std::end(device), b.begin() + 318);
  return b;
}

TEST(SettingsRecord, DefaultsAreTheBuiltInBytes) {
  const SettingsRecord record = SettingsRecord::defaults();
  const std::vector<std::uint8_t> actual(record.bytes(), record.bytes() + settings_record_size);
  const std::vector<std::uint8_t> expected = expected_defaults();
  // EXPECT rather than ASSERT, so every differing offset is reported, not only the first one.
  for (std::size_t i = 0; i < settings_record_size; ++i) {
    EXPECT_EQ(actual[i], expected[i]) << "at offset " << i;
  }
}

TEST(SettingsRecord, SixteenBitFieldsAreLittleEndian) {
  SettingsRecord record = SettingsRecord::defaults();
  // The defaults hold 132 at offset 302 and 0 at 303. Writing 0x1234 must put 0x34 at 302 and 0x12
  // at 303, and reading the field back must give 0x1234 again.
  record.compress_right_margin = 0x1234;
  EXPECT_EQ(record.bytes()[302], 0x34);
  EXPECT_EQ(record.bytes()[303], 0x12);
  EXPECT_EQ(record.compress_right_margin, 0x1234);
}

}  // namespace
}  // namespace lorvane
