/*
 * Checks the byte-level printer helpers: how send_code copies a code field into an output buffer,
 * what each printer_list entry holds, how install_printer_entry copies an entry into a
 * SettingsRecord, and how bytes map onto the twelve user box slots. Expected bytes are written as
 * space-separated hex text made by hex, so a failed comparison prints readable bytes. The
 * installed helper starts from SettingsRecord::defaults and installs entries in the order given,
 * so a test can see what a later entry leaves behind of an earlier one.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "print/box_chars.h"
#include "print/code_string.h"
#include "print/printer_list.h"

namespace lorvane::printer {
namespace {

// Writes each byte as two upper-case hex digits and a space, then drops the last space; {0x1B,
// 0x40} gives "1B 40", and an empty span gives "" because pop_back is skipped.
std::string hex(std::span<const std::uint8_t> bytes) {
  std::string text;
  for (const std::uint8_t byte : bytes) {
    // Room for two digits, the space and the NUL that snprintf always writes.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X ", byte);
    text += digits;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

// Sends into a fresh OutputBuffer, so the result holds only the bytes the field gave up.
template <std::size_t Size>
std::string sent(const CodeField<Size>& field) {
  print::OutputBuffer out;
  send_code(out, field);
  return hex(out.view());
}

// Array elements not listed are zero, so the third case shows that 0 is an ordinary code byte and
// only 0xFF ends a code. The fourth case has no 0xFF in its first nine bytes and is cut after
// nine, although 10 and 0xFF follow. In the fifth case the 0xFF at index 8 ends the code before
// that limit.
TEST(SendCode, StopsAtTheTerminatorOrAfterNineBytes) {
  struct CodeCase {
    std::array<std::uint8_t, 11> field;
    std::string expected;
  };
  const CodeCase cases[] = {
      {{0x1B, 0x40, 0xFF, 0x41, 0xFF}, "1B 40"},
      {{0xFF, 0x41, 0x42}, ""},
      {{0, 0, 0xFF}, "00 00"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0xFF}, "01 02 03 04 05 06 07 08 09"},
      {{1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 10, 11}, "01 02 03 04 05 06 07 08"},
  };
  // Streaming the expected text labels which case failed.
  for (const CodeCase& c : cases) EXPECT_EQ(sent(c.field), c.expected) << c.expected;
}

// send_code adds to the buffer without clearing it, so the 'x' (0x78) written first stays in
// front; a 22-byte field goes through the same template.
TEST(SendCode, AppendsAfterWhatTheBufferHolds) {
  print::OutputBuffer out;
  out.emit_byte('x');
  const CodeField<22> special{0x1B, 0x45, 0xFF};
  send_code(out, special);
  EXPECT_EQ(hex(out.view()), "78 1B 45");
}

// Each row gives a key and the four strings expected in hex. "" stands for a code that holds only
// its terminator.
TEST(PrinterList, EveryEntryHoldsItsBytes) {
  struct Expected {
    char key;
    const char* init;
    const char* pica;
    const char* nlq;
    const char* compress;
  };
  const Expected table[] = {
      {'1', "", "", "", ""},
      {'2', "1B 40 1B 07", "12 1B 49 00", "1B 49 02", "1B 0F"},
      {'3', "1B 40 1B 74 01", "1B 12 1B 50", "1B 78 01", "1B 0F"},
      {'4', "1B 40 1B 74 01", "12", "1B 47", "0F"},
      {'5', "1B 40 1B 74 01", "1B 50", "1B 78 01", "1B 0F"},
      {'6', "1B 40 1B 74 01", "1B 50", "1B 78 01", "1B 0F"},
      {'7', "1B 37", "12 1B 48", "1B 47", "0F"},
      {'8', "1B 37", "12 1B 49 00", "1B 49 02", "0F"},
      {'9', "1C 40 1B 36", "12 1B 50", "1B 78 01", "0F"},
      {'A', "1C 40", "12 1B 50", "1B 78 01", "0F"},
      {'B', "18", "1E 1B 30", "1B 31", "1D"},
      {'C', "1B 40 1B 37", "1B 50", "1B 6E", "1B 0F"},
      {'D', "1B 6D 02", "12 1B 78 00", "1B 78 01", "1B 0F"},
      {'E', "1B 40 1A 32", "12 1B 78 00", "1B 78 01", "0F"},
      {'F', "", "1B 13", "1B 12", "1B 14"},
      {'G', "", "1B 12", "1B 49 02", "1B 0F"},
      {'H', "", "1B 5D", "1B 2A 32", "1B 2A 30 1B 5B"},
      {'I', "1B 40 1B 37", "1B 78 00 12", "1B 78 01", "0F"},
      {'J', "1B 45 1B 28 31 30 55 0D", "1B 28 73 31 30 48 0D", "1B 28 73 33 42 0D",
       "1B 26 6B 32 53 0D"},
  };
  // Stops here if the sizes differ, so the index loop cannot read past either array.
  ASSERT_EQ(printer_list().size(), std::size(table));
  for (std::size_t index = 0; index < std::size(table); ++index) {
    const PrinterEntry& entry = printer_list()[index];
    const Expected& e = table[index];
    EXPECT_EQ(entry.key, e.key);
    for (auto code : {entry.init, entry.pica, entry.nlq, entry.compress}) {
      EXPECT_EQ(code.back(), 0xFF) << e.key;  // each string is copied with its terminator
    }
    // code_bytes yields the bytes before the first 0xFF, so the terminator itself is not part of
    // the compared text.
    EXPECT_EQ(hex(code_bytes(entry.init)), e.init) << e.key;
    EXPECT_EQ(hex(code_bytes(entry.pica)), e.pica) << e.key;
    EXPECT_EQ(hex(code_bytes(entry.nlq)), e.nlq) << e.key;
    EXPECT_EQ(hex(code_bytes(entry.compress)), e.compress) << e.key;
    // Turning the key back into a byte must find this very entry; the pointers are compared, not
    // the contents.
    EXPECT_EQ(find_printer(static_cast<std::uint8_t>(e.key)), &entry);
  }
  // Keys outside the list give nullptr rather than a nearby entry.
  EXPECT_EQ(find_printer('K'), nullptr);
  EXPECT_EQ(find_printer('0'), nullptr);
  EXPECT_EQ(printer_list()[0].menu_line,
            " 1. Generic \xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF Default setting");
  // Index 5 is entry '6', whose second_line carries the rest of its menu text.
  EXPECT_EQ(printer_list()[5].second_line, "    LQ- 2500,2550");
}

// The result of find_printer is used without a check, so every key passed must be in the list.
SettingsRecord installed(std::initializer_list<char> keys) {
  SettingsRecord settings = SettingsRecord::defaults();
  for (const char key : keys) install_printer_entry(settings, *find_printer(key));
  return settings;
}

// In these cases the end code is 1B 40 when the init string installed last starts with 1B 40, and
// it is empty otherwise. The last case shows that only the last entry counts: '3' alone would give
// 1B 40, but '9' after it leaves the end code empty.
TEST(PrinterList, InstallingCopiesStringsAndDerivesTheEndCode) {
  struct InstallCase {
    std::initializer_list<char> keys;
    const char* end;
  };
  const InstallCase cases[] = {{{'2'}, "1B 40"}, {{'7'}, ""}, {{'C'}, "1B 40"},
                               {{'D'}, ""},      {{'J'}, ""}, {{'3', '9'}, ""}};
  for (const InstallCase& c : cases) {
    const SettingsRecord settings = installed(c.keys);
    EXPECT_EQ(hex(code_bytes(settings.code_end)), c.end) << *c.keys.begin();
  }
}

// 'J' leaves eight init bytes and a 0xFF at index 8. '4' then writes its five bytes and a 0xFF at
// index 5, so 'J''s bytes 55 0D at indexes 6 and 7, and its 0xFF, stay behind the new terminator.
TEST(PrinterList, BytesBehindTheCopiedTerminatorStay) {
  const SettingsRecord settings = installed({'J', '4'});
  EXPECT_EQ(hex(std::span(settings.code_init).first(9)), "1B 40 1B 74 01 FF 55 0D FF");
  EXPECT_EQ(hex(code_bytes(settings.code_init)), "1B 40 1B 74 01");
  EXPECT_EQ(hex(code_bytes(settings.code_end)), "1B 40");
}

TEST(PrinterList, GenericEmptiesTheStringsButNotFormFeedOrSpecial) {
  SettingsRecord settings = installed({'3'});
  // Marks code_special so that any write to it by the generic entry would show.
  settings.code_special[0] = 0x41;
  install_printer_entry(settings, *find_printer('1'));
  EXPECT_EQ(settings.code_init[0], 0xFF);
  EXPECT_EQ(settings.code_pica[0], 0xFF);
  EXPECT_EQ(settings.code_nlq[0], 0xFF);
  EXPECT_EQ(settings.code_compress[0], 0xFF);
  EXPECT_EQ(settings.code_end[0], 0xFF);
  // The form feed keeps the value from defaults.
  EXPECT_EQ(hex(code_bytes(settings.code_formfeed)), "0C");
  EXPECT_EQ(settings.code_special[0], 0x41);
}

// Only 'J' sets the page here: 59 lines, skip 0, 59 printed. '5' keeps the default 66, 8 and 58.
// In both cases the printed count is the length minus the skip, for example 66 - 8 = 58.
TEST(PrinterList, OnlyTheLaserEntrySetsThePage) {
  const SettingsRecord laser = installed({'J'});
  EXPECT_EQ(laser.page_length, 59);
  EXPECT_EQ(laser.skip_lines, 0);
  EXPECT_EQ(laser.lines_per_page_printed, 59);
  const SettingsRecord other = installed({'5'});
  EXPECT_EQ(other.page_length, 66);
  EXPECT_EQ(other.skip_lines, 8);
  EXPECT_EQ(other.lines_per_page_printed, 58);
}

// Each listed byte of a family maps to the letter in its slot. The other listed bytes of 0x7F and
// above fall into slot 11 ('l'), and the listed bytes below 0x7F come back unchanged.
TEST(BoxChars, FamiliesTranslateToTheirSlots) {
  const std::array<std::uint8_t, 12> chars = {'a', 'b', 'c', 'd', 'e', 'f',
                                              'g', 'h', 'i', 'j', 'k', 'l'};
  struct BoxCase {
    std::uint8_t byte;
    std::uint8_t expected;
  };
  const BoxCase cases[] = {
      {0xDA, 'a'}, {0xD5, 'a'}, {0xC9, 'a'},  {0xD6, 'a'},  {0xBF, 'b'},  {0xBB, 'b'},  {0xC0, 'c'},
      {0xC8, 'c'}, {0xD9, 'd'}, {0xBC, 'd'},  {0xC5, 'e'},  {0xCE, 'e'},  {0xD7, 'e'},  {0xB3, 'f'},
      {0xBA, 'f'}, {0xC4, 'g'}, {0xCD, 'g'},  {0xC3, 'h'},  {0xC7, 'h'},  {0xB4, 'i'},  {0xB6, 'i'},
      {0xC2, 'j'}, {0xD2, 'j'}, {0xC1, 'k'},  {0xD0, 'k'},  {0x82, 'l'},  {0x7F, 'l'},  {0xFF, 'l'},
      {0xB0, 'l'}, {0xDB, 'l'}, {0x7E, 0x7E}, {0x41, 0x41}, {0x00, 0x00}, {0x1B, 0x1B},
  };
  for (const BoxCase& c : cases) {
    EXPECT_EQ(translate_box_char(chars, c.byte), c.expected) << static_cast<int>(c.byte);
  }
}

// With the default settings the sample rows hold the raw bytes and no other row. After box_mode is
// set to 1, each position shows the user character of its slot, and a fifth row of slot 11 is
// added.
TEST(BoxChars, SampleShowsTheIbmOrTheUserCharacters) {
  SettingsRecord settings = SettingsRecord::defaults();
  const BoxSample ibm = box_sample(settings);
  EXPECT_EQ(hex(ibm.rows[0]), "DA C4 C2 C4 BF");
  EXPECT_EQ(hex(ibm.rows[1]), "B3 20 B3 20 B3");
  EXPECT_EQ(hex(ibm.rows[2]), "C3 C4 C5 C4 B4");
  EXPECT_EQ(hex(ibm.rows[4]), "C0 C4 C1 C4 D9");
  EXPECT_FALSE(ibm.has_other_row);

  settings.box_mode = 1;
  const std::string chars = "abcdefghijkl";
  // Slot i gets the i-th letter, so each printed character names its slot.
  std::copy(chars.begin(), chars.end(), settings.user_box_chars.begin());
  const BoxSample user = box_sample(settings);
  // Turns a row into a string so it can be compared as plain text.
  const auto row = [](const std::array<std::uint8_t, 5>& r) {
    return std::string(r.begin(), r.end());
  };
  EXPECT_EQ(row(user.rows[0]), "agjgb");
  EXPECT_EQ(row(user.rows[1]), "f f f");
  EXPECT_EQ(row(user.rows[2]), "hgegi");
  EXPECT_EQ(row(user.rows[3]), "f f f");
  EXPECT_EQ(row(user.rows[4]), "cgkgd");
  EXPECT_TRUE(user.has_other_row);
  EXPECT_EQ(row(user.other_row), "lllll");
}

}  // namespace
}  // namespace lorvane::printer
