/*
 * Exercises line entry and the other keyboard helpers against the test machine. Each line-entry
 * test pre-fills row 10 with dots, scripts the keys, places the cursor and runs input_line. It
 * then reads the InputRecord: byte 1 holds the count (0xFF when abandoned) and the text starts at
 * byte 2, followed by 0x0D and 0x00. Other tests cover pasted text, a pending key, mouse buttons
 * and the wheel, number parsing, beeps, timed delays, waiting for and flushing keys, and
 * upper-casing.
 */
#include "ui/keyboard.h"

#include <array>
#include <chrono>

#include "ui/kit_fixture.h"
#include "ui/mouse.h"

namespace lorvane::ui {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using platform::BeepKind;

class KeyboardTest : public KitTest {
 protected:
  // Runs input_line at row 10, column `col` over a field pre-filled with dots.
  InputRecord enter(std::uint8_t maximum, const std::vector<std::string>& keys, int col = 5,
                    int field_width = 0) {
    // The dots let a blanked cell, which turns into a space, be told apart from a cell the entry
    // never touched.
    for (int c = 0; c < 80; ++c) machine.video().at(10, c) = {'.', 0x07};
    script(keys);
    kit.screen.cursor_row = 10;
    kit.screen.cursor_col = static_cast<std::uint8_t>(col);
    // Echoed characters take this attribute, and the wrap test checks it on the following row.
    kit.screen.text_attr = 0x70;
    InputRecord record(maximum);
    input_line(kit, record, field_width);
    return record;
  }

  std::string stored(const InputRecord& record, std::size_t length) {
    // Skips the two header bytes, so the result starts at the first typed character and can
    // include the trailing 0x0D and 0x00.
    return std::string(reinterpret_cast<const char*>(&record.bytes[2]), length);
  }
};

TEST_F(KeyboardTest, LineEntryCases) {
  struct Case {
    const char* what;
    std::uint8_t maximum;
    std::vector<std::string> keys;
    std::string stored;  // the characters with 0x0D and 0x00 behind them
    std::uint8_t count;
    std::string field;  // row 10 from column 4
  };
  // Each field string is read from column 4, one dot left of the entry at column 5, so a stray
  // write before the field would show.
  const Case cases[] = {
      {"fourth key over the maximum", 3, {"1", "2", "3", "4", "Enter"}, "123\r\0"s, 3, ".123."},
      {"backspace blanks", 5, {"A", "B", "Backspace", "Enter"}, "A\r\0"s, 1, ".A .."},
      {"backspace reuses the cell", 5, {"A", "Backspace", "B", "Enter"}, "B\r\0"s, 1, ".B..."},
      {"backspace on nothing", 5, {"Backspace", "x", "Enter"}, "x\r\0"s, 1, ".x..."},
      {"left deletes", 5, {"a", "b", "Left", "Enter"}, "a\r\0"s, 1, ".a .."},
      {"esc abandons, text kept", 5, {"1", "2", "Esc"}, "12\r\0"s, 0xFF, ".12.."},
      {"above 127 accepted, tab ignored",
       5,
       {"\x84", "Tab", "z", "Enter"},
       "\x84z\r\0"s,
       2,
       ".\x84z.."},
      {"other extended keys and controls ignored",
       5,
       {"F1", "Ctrl-A", "Ctrl-Z", "Enter"},
       "\x1A\r\0"s,
       1,
       ".\x1A..."},
      {"empty entry", 5, {"Enter"}, "\r\0"s, 0, "....."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InputRecord record = enter(c.maximum, c.keys);
    EXPECT_EQ(record.count(), c.count);
    EXPECT_EQ(kit.keys.input_count, c.count);
    EXPECT_EQ(stored(record, c.stored.size()), c.stored);
    EXPECT_EQ(machine.text(10, 4, 5), c.field);
    // The stored string holds the text plus 0x0D and 0x00, so two bytes are taken off; "123\r\0"
    // leaves 3.
    const std::size_t accepted = c.stored.size() - 2;
    EXPECT_EQ(kit.keys.input_start, 2u);
    // input_last indexes the last accepted character, 2 + 3 - 1 = 4 for three characters, and
    // stays equal to input_start when nothing was accepted.
    EXPECT_EQ(kit.keys.input_last, accepted == 0 ? 2 : 2 + accepted - 1);
    EXPECT_TRUE(machine.script_empty());
  }
}

TEST_F(KeyboardTest, EchoWrapsToTheNextRowAndUsesTextAttr) {
  // From column 78, a and b fill columns 78 and 79 and c lands at row 11, column 0, leaving the
  // cursor at row 11, column 1.
  enter(5, {"a", "b", "c", "Enter"}, 78);
  EXPECT_EQ(machine.text(10, 78, 3), "abc");
  EXPECT_EQ(machine.attr(11, 0), 0x70);
  EXPECT_EQ(kit.screen.cursor_row, 11);
  EXPECT_EQ(kit.screen.cursor_col, 1);
}

// A field of 5 cells at column 5 (columns 5 to 9): the whole text is kept, its end shown.
TEST_F(KeyboardTest, AnEntryLongerThanItsFieldScrollsInsideIt) {
  struct Case {
    const char* what;
    std::vector<std::string> keys;
    std::string text;
    std::string field;  // row 10 from column 4
    int cursor_col;
  };
  const std::vector<std::string> seven = {"a", "b", "c", "d", "e", "f", "g"};
  const auto with = [&](std::vector<std::string> more) {
    std::vector<std::string> keys = seven;
    keys.insert(keys.end(), more.begin(), more.end());
    return keys;
  };
  // With maximum 8 and a field 5 wide, the last four characters show at columns 5 to 8 and column
  // 9 is the blank cursor cell. Columns 10 and 11 keep their dots, so nothing is drawn past the
  // field.
  const Case cases[] = {
      {"text that fits shows as without a field", {"a", "b", "c", "Enter"}, "abc", ".abc....", 8},
      {"longer text shows its end", with({"Enter"}), "abcdefg", ".defg ..", 9},
      {"backspace brings the start back", with({"Backspace", "Backspace", "Backspace", "Enter"}),
       "abcd", ".abcd ..", 9},
      {"then typing scrolls again", with({"Backspace", "Backspace", "Backspace", "X", "Enter"}),
       "abcdX", ".bcdX ..", 9},
      {"up to the maximum and no further", with({"h", "i", "j", "Enter"}), "abcdefgh", ".efgh ..",
       9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const InputRecord record = enter(8, c.keys, 5, 5);
    EXPECT_EQ(record.text(), c.text);
    EXPECT_EQ(machine.text(10, 4, 8), c.field);
    EXPECT_EQ(machine.video().cursor_row(), 10);
    EXPECT_EQ(machine.video().cursor_col(), c.cursor_col);
  }
}

// Pasted text (line ends as a blank, the last one dropped) is typed into a line being entered;
// anywhere else it is no key at all.
TEST_F(KeyboardTest, PastedTextIsTypedIntoALineAndIsNoKeyElsewhere) {
  // The paste arrives before input_line starts and is still taken in by it, ahead of the scripted
  // Enter.
  machine.receive("\x1b[200~C:\\OLD\r\nNEW\r\n\x1b[201~");
  const InputRecord record = enter(20, {"Enter"});
  EXPECT_EQ(record.text(), "C:\\OLD NEW");
  EXPECT_FALSE(machine.paste_typed());

  // With no line being entered the paste is not read as keys, so the first key read is the typed
  // z.
  machine.receive("\x1b[200~q\ry\x1b[201~");
  machine.type("z");
  EXPECT_EQ(read_key(kit), 0x2C7A);
  EXPECT_TRUE(machine.script_empty());
}

TEST_F(KeyboardTest, PendingKeyIsTakenFirstAndOnce) {
  kit.keys.pending_key = 'Q';
  // The pending 'Q' is taken before the scripted 'r', and the field is cleared to 0 afterwards.
  const InputRecord record = enter(5, {"r", "Enter"});
  EXPECT_EQ(record.text(), "Qr");
  EXPECT_EQ(kit.keys.pending_key, 0);
}

TEST_F(KeyboardTest, RightButtonAbandonsWhileTheMiddleOneDoesNot) {
  mouse_reset(kit);
  machine.type("1");
  // Button numbers here are 0 left, 1 right and 2 middle, matching what the mouse tests show.
  machine.mouse_down(3, 3, 2);  // middle alone: right_down would be 2
  machine.mouse_up(2);
  machine.type("2");
  // The right button is still down when input_line starts with an empty script, so the entry is
  // abandoned; the two keys typed ahead stay stored.
  machine.mouse_down(3, 3, 1);
  const InputRecord record = enter(5, {});
  EXPECT_TRUE(record.abandoned());
  EXPECT_EQ(stored(record, 4), "12\r\0"s);
}

TEST_F(KeyboardTest, WheelTypesArrowsOnlyWhileAScreenAsksForIt) {
  mouse_reset(kit);
  machine.wheel(3);  // before the scope: dropped
  machine.idle();
  {
    const WheelArrows wheel(kit);
    // The notches net to one step, which gives a single down arrow ahead of the typed x.
    machine.wheel(2);
    machine.wheel(-1);
    machine.press("x");
    machine.idle();
    machine.idle();
    machine.idle();
    std::vector<KeyCode> keys;
    while (key_ready(kit)) keys.push_back(read_key(kit));
    EXPECT_EQ(keys, (std::vector<KeyCode>{platform::key::down, KeyCode{0x2D78}}));
  }
  machine.wheel(1);
  machine.idle();
  EXPECT_FALSE(key_ready(kit)) << "outside the scope the wheel types nothing";
}

TEST_F(KeyboardTest, ParseNumberCases) {
  struct Case {
    std::string typed;
    bool ok;
    std::uint16_t value;
  };
  // 65535 is the largest value accepted and leading zeros are allowed. Letters, empty input and
  // anything over 65535 each fail with one warning beep.
  const Case cases[] = {{"100", true, 100}, {"65535", true, 65535}, {"00007", true, 7},
                        {"0", true, 0},     {"65536", false, 0},    {"123456", false, 0},
                        {"1A2", false, 0},  {"", false, 0},         {"99999", false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    InputRecord record(10);
    // Builds the record by hand in the layout input_line leaves: the count in byte 1, the text
    // from byte 2, then 0x0D.
    record.bytes[1] = static_cast<std::uint8_t>(c.typed.size());
    std::copy(c.typed.begin(), c.typed.end(), record.bytes.begin() + 2);
    record.bytes[2 + c.typed.size()] = 0x0D;
    const std::size_t beeps_before = machine.beeps().size();
    const auto value = parse_number(kit, record);
    EXPECT_EQ(value.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(*value, c.value);
      EXPECT_EQ(machine.beeps().size(), beeps_before);
    } else {
      ASSERT_EQ(machine.beeps().size(), beeps_before + 1);
      EXPECT_EQ(machine.beeps().back(), BeepKind::warning);
    }
  }
  InputRecord abandoned(5);
  abandoned.bytes[1] = 0xFF;
  // A count of 0xFF marks an abandoned entry, which yields no number.
  EXPECT_FALSE(parse_number(kit, abandoned));
}

TEST_F(KeyboardTest, BeepsSoundTwoTonesOfATenthEach) {
  struct Case {
    std::uint8_t kind;
    BeepKind bell;
    std::uint16_t first, second;
  };
  // Each beep kind must record one bell of the matching kind and exactly two tones of 100 ms with
  // these timer counts.
  for (const Case c : std::array<Case, 2>{{{beep_normal, BeepKind::normal, 2530, 5071},
                                           {beep_warning, BeepKind::warning, 3376, 6753}}}) {
    // A fresh machine for each case keeps the recorded beeps and tones from adding up across
    // cases.
    platform::TestMachine m;
    SettingsRecord s = SettingsRecord::defaults();
    Kit k(m, s);
    beep(k, c.kind);
    ASSERT_EQ(m.beeps().size(), 1u);
    EXPECT_EQ(m.beeps()[0], c.bell);
    ASSERT_EQ(m.tones().size(), 2u);
    EXPECT_EQ(m.tones()[0].timer_count, c.first);
    EXPECT_EQ(m.tones()[1].timer_count, c.second);
    EXPECT_EQ(m.tones()[0].duration, 100ms);
    EXPECT_EQ(m.tones()[1].duration, 100ms);
  }
}

TEST_F(KeyboardTest, SoundOffNeitherSoundsNorWaits) {
  // With sound_off set, a warning beep must record no bell and no tone, and must not advance
  // machine time.
  settings.sound_off = 1;
  beep(kit, beep_warning);
  EXPECT_TRUE(machine.beeps().empty());
  EXPECT_TRUE(machine.tones().empty());
  EXPECT_EQ(machine.elapsed(), 0us);
}

TEST(KeyboardDelay, WaitsItsTimeAcrossMinuteAndMidnight) {
  struct Case {
    platform::DosTime start;
    platform::DosTime end;
  };
  // Adding 10 hundredths to 10:05:59.95 carries into a new minute, and adding them to 23:59:59.95
  // wraps to 0:00:00.05.
  const Case cases[] = {{{10, 5, 59, 95}, {10, 6, 0, 5}}, {{23, 59, 59, 95}, {0, 0, 0, 5}}};
  for (const Case& c : cases) {
    platform::TestMachineOptions options;
    options.time = c.start;
    platform::TestMachine machine(options);
    SettingsRecord settings = SettingsRecord::defaults();
    Kit kit(machine, settings);
    delay(kit, 10);
    const platform::DosTime now = machine.time_of_day();
    EXPECT_EQ(now.hour, c.end.hour);
    EXPECT_EQ(now.minute, c.end.minute);
    EXPECT_EQ(now.second, c.end.second);
    EXPECT_EQ(now.hundredths, c.end.hundredths);
  }
}

TEST_F(KeyboardTest, WaitKeyEndsOnAKeyOrAHeldButton) {
  mouse_reset(kit);
  machine.press("Enter");
  // After a key, wait_key returns its code and leaves key_waiting set.
  EXPECT_EQ(wait_key(kit), platform::key::enter);
  EXPECT_TRUE(kit.keys.key_waiting);
  machine.mouse_down(5, 5, 0);
  // A held left button ends the wait with 0 and clears key_waiting.
  EXPECT_EQ(wait_key(kit), 0);
  EXPECT_FALSE(kit.keys.key_waiting);
}

TEST_F(KeyboardTest, FlushDiscardsTypeAheadAndKeyReadyLeavesTheKey) {
  machine.type_ahead(0x1E61);
  EXPECT_TRUE(key_ready(kit));
  // A second true shows that key_ready only looks and leaves the key in place.
  EXPECT_TRUE(key_ready(kit));
  machine.type_ahead(0x3062);
  // flush_keys discards the later type-ahead too and clears key_waiting.
  flush_keys(kit);
  EXPECT_FALSE(key_ready(kit));
  EXPECT_FALSE(kit.keys.key_waiting);
}

TEST(KeyboardUpper, OnlyAsciiLettersChange) {
  EXPECT_EQ(to_upper('a'), 'A');
  EXPECT_EQ(to_upper('z'), 'Z');
  // '`' and '{' sit just before 'a' and just after 'z', so they test the edges of the letter
  // range.
  EXPECT_EQ(to_upper('{'), '{');
  EXPECT_EQ(to_upper('`'), '`');
  EXPECT_EQ(to_upper(0x84), 0x84);
  EXPECT_EQ(to_upper('Y'), 'Y');
}

}  // namespace
}  // namespace lorvane::ui
