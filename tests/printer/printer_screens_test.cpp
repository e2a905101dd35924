/*
 * Drives the printer setup screens on the browser test machine: code_editor, where codes are typed
 * in decimal; install_printer, which picks a printer_list entry; and edit_box_chars, which edits
 * the user box slots. Each test starts a screen function, feeds it keys, then checks screen text,
 * attributes, beeps and the fields left in p.settings. start, keys and finish each settle the
 * machine before anything is checked, and finish asserts that the program has ended, dumping the
 * screen if it has not.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "browser/browser_fixture.h"
#include "print/printer_list.h"
#include "printer/box_editor.h"
#include "printer/code_editor.h"
#include "printer/printer_list_screen.h"
#include "shell/program.h"

namespace lorvane::printer {
namespace {

class PrinterScreens : public browser::BrowserTest {
 protected:
  PrinterScreens() { rebuild(); }

  void start(std::function<void()> operation) {
    machine.start(std::move(operation));
    machine.settle();
  }
  // A one-character name is typed as text. A longer one, such as "Enter" or "Esc", is pressed as a
  // named key. The machine settles once after all of them.
  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (std::string(name).size() == 1) {
        machine.type(name);
      } else {
        machine.press(name);
      }
    }
    machine.settle();
  }
  void finish() {
    machine.settle();
    ASSERT_TRUE(machine.program_finished()) << machine.screen_dump();
  }
  // True if any beep recorded so far was a warning, whatever other beeps came with it.
  bool warned() const {
    for (const platform::BeepKind kind : machine.beeps()) {
      if (kind == platform::BeepKind::warning) return true;
    }
    return false;
  }

  // Fills the field with 0xFF first, so each byte after the given ones acts as a terminator; bytes
  // must not be longer than Size.
  template <std::size_t Size>
  static void set_code(CodeField<Size>& field, std::vector<std::uint8_t> bytes) {
    field.fill(0xFF);
    for (std::size_t i = 0; i < bytes.size(); ++i) field[i] = bytes[i];
  }
  // Copies the first count bytes, terminators included, so a test can see stale bytes that sit
  // behind a 0xFF.
  template <std::size_t Size>
  static std::vector<std::uint8_t> first(const CodeField<Size>& field, std::size_t count) {
    return {field.begin(), field.begin() + static_cast<std::ptrdiff_t>(count)};
  }
};

// The nine-byte special code shows how the editor cuts a long code on screen.
TEST_F(PrinterScreens, CodeEditorLines) {
  set_code(p.settings.code_special, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  start([&] { code_editor(p); });
  EXPECT_EQ(machine.text(8, 3, 50), "PRESS HIGHLIGHTED LETTER OF PRINTER CODE TO ADJUST");
  EXPECT_EQ(machine.text(10, 3, 17), "Initialize code  ");
  EXPECT_EQ(machine.ch(10, 20), 0xF9);
  EXPECT_EQ(machine.text(10, 39, 8), " SET AS:");
  EXPECT_EQ(machine.ch(11, 38), 0xFA);
  EXPECT_EQ(machine.text(11, 39, 8), " SET AS:");
  EXPECT_EQ(machine.text(16, 3, 9), "End code ");
  EXPECT_EQ(machine.text(16, 39, 8), " SET AS:");
  EXPECT_EQ(machine.attr(16, 3), p.settings.attr_highlight);
  EXPECT_EQ(machine.text(11, 49, 4), " 12 ");
  // Seven codes fit before column 77.
  EXPECT_EQ(machine.text(12, 49, 30), "  1   2   3   4   5   6   7   ");
  keys({"Esc"});
  finish();
}

// 27 and 64 are stored as 0x1B and 0x40. The blank Enter writes the 0xFF after them. The screen
// shows each code in decimal in a four-column cell.
TEST_F(PrinterScreens, EntersInitCode) {
  start([&] { code_editor(p); });
  keys({"i"});
  EXPECT_EQ(machine.text(13, 5, 36), "Enter code # 1     in decimal for:  ");
  EXPECT_EQ(machine.text(13, 41, 18), "Initializing code:");
  EXPECT_EQ(machine.text(16, 5, 34), "[Enter] on blank string when done.");
  keys({"2", "7", "Enter", "6", "4", "Enter", "Enter"});
  EXPECT_EQ(first(p.settings.code_init, 3), (std::vector<std::uint8_t>{0x1B, 0x40, 0xFF}));
  EXPECT_EQ(machine.text(10, 49, 9), " 27  64  ");
  keys({"Esc"});
  finish();
}

struct CodeCase {
  const char* name;
  std::vector<std::uint8_t> old_code;
  std::vector<const char*> typed;
  std::vector<std::uint8_t> expected;  // the first bytes of code_end
  // Whether a warning beep is expected.
  bool beep;
};

class CodeEntry : public PrinterScreens, public ::testing::WithParamInterface<CodeCase> {};

// 'e' opens the end code. The keys go in without settling in between, and the machine settles once
// after them.
TEST_P(CodeEntry, Edges) {
  const CodeCase& c = GetParam();
  set_code(p.settings.code_end, c.old_code);
  start([&] { code_editor(p); });
  machine.type("e");
  for (const char* key : c.typed) {
    if (std::string(key).size() == 1) {
      machine.type(key);
    } else {
      machine.press(key);
    }
  }
  machine.settle();
  EXPECT_EQ(first(p.settings.code_end, c.expected.size()), c.expected);
  EXPECT_EQ(warned(), c.beep);
  keys({"Esc"});
  finish();
}

// Traces of the cases below. A blank Enter as the first entry changes nothing. After an entry, a
// blank Enter writes 0xFF at the next index. Esc writes no terminator, so 9 and 8 overwrite
// indexes 0 and 1 and 3 4 5 stay. 255 stores 0xFF as a code byte. 300 after 7 beeps and ends the
// code at index 1, leaving 3 behind. 999 as the first entry beeps and keeps the old code. An entry
// that is not a number beeps and is asked for again.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodeEntry,
    ::testing::Values(
        CodeCase{
            "an empty first entry keeps the string", {1, 2}, {"Enter"}, {1, 2, 0xFF, 0xFF}, false},
        CodeCase{"Esc after two codes keeps the old bytes behind",
                 {1, 2, 3, 4, 5},
                 {"9", "Enter", "8", "Enter", "Esc"},
                 {9, 8, 3, 4, 5, 0xFF},
                 false},
        CodeCase{
            "255 first empties", {1, 2}, {"2", "5", "5", "Enter", "Enter"}, {0xFF, 0xFF}, false},
        CodeCase{"a number above 255 ends the string",
                 {1, 2, 3},
                 {"7", "Enter", "3", "0", "0", "Enter"},
                 {7, 0xFF, 3},
                 true},
        CodeCase{"a number above 255 first keeps the string",
                 {1, 2, 3},
                 {"9", "9", "9", "Enter"},
                 {1, 2, 3, 0xFF},
                 true},
        CodeCase{"a refused entry is asked again",
                 {1},
                 {"x", "Enter", "5", "Enter", "Enter"},
                 {5, 0xFF},
                 true}));

// After the ninth code the editor stops without waiting for a blank Enter. The line on screen
// again shows only seven codes.
TEST_F(PrinterScreens, NineCodesEndTheString) {
  start([&] { code_editor(p); });
  keys({"p"});
  for (int i = 1; i <= 9; ++i) {
    machine.type(std::to_string(i));
    machine.press("Enter");
  }
  machine.settle();
  EXPECT_EQ(first(p.settings.code_pica, 10),
            (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xFF}));
  EXPECT_EQ(machine.text(13, 49, 28), "  1   2   3   4   5   6   7 ");
  keys({"Esc"});
  finish();
}

TEST_F(PrinterScreens, PrinterList) {
  start([&] { install_printer(p); });
  EXPECT_EQ(machine.text(2, 2, 52), "Choose number of printer to install.  [Esc] to Exit.");
  EXPECT_EQ(machine.text(4, 2, 12), " 1. Generic ");
  EXPECT_EQ(machine.text(9, 2, 40), " 6. Epson 4000/4500 ActionPrinter  LQ- 5");
  EXPECT_EQ(machine.text(10, 2, 17), "    LQ- 2500,2550");
  EXPECT_EQ(machine.text(11, 2, 23), " 7. IBM Graphic printer");
  EXPECT_EQ(machine.text(23, 2, 20), " J. Laser printers ,");
  keys({"0", "z"});  // '0' is ignored, 'Z' recorded but installs nothing
  EXPECT_EQ(p.settings.installed_printer, 'Z');
  EXPECT_FALSE(machine.program_finished());
  // A lower-case 'j' installs 'J', and 'z' was recorded as 'Z', so the key is upper-cased before
  // it is stored.
  keys({"j"});
  finish();
  EXPECT_EQ(p.settings.installed_printer, 'J');
  EXPECT_EQ(p.settings.page_length, 59);
  EXPECT_EQ(p.settings.skip_lines, 0);
  EXPECT_EQ(p.settings.lines_per_page_printed, 59);
}

// Installing '4' through the screen leaves the bytes of 'J' behind its terminator, just as
// install_printer_entry does. A non-laser entry also leaves a page_length that was changed by
// hand, here 70.
TEST_F(PrinterScreens, InstallAfterLaserKeepsItsOldBytes) {
  install_printer_entry(p.settings, *find_printer('J'));
  const std::uint16_t length = 70;
  p.settings.page_length = length;
  start([&] { install_printer(p); });
  keys({"4"});
  finish();
  EXPECT_EQ(first(p.settings.code_init, 9),
            (std::vector<std::uint8_t>{0x1B, 0x40, 0x1B, 0x74, 0x01, 0xFF, 0x55, 0x0D, 0xFF}));
  EXPECT_EQ(p.settings.page_length, length);
}

TEST_F(PrinterScreens, GenericEmptiesTheStrings) {
  install_printer_entry(p.settings, *find_printer('3'));
  start([&] { install_printer(p); });
  keys({"1"});
  finish();
  for (const auto* field : {&p.settings.code_init, &p.settings.code_pica, &p.settings.code_nlq,
                            &p.settings.code_compress, &p.settings.code_end}) {
    EXPECT_EQ((*field)[0], 0xFF);
  }
  EXPECT_EQ(p.settings.code_formfeed[0], 0x0C);
}

// Copies the whole record beforehand so the init code can be compared after Esc.
TEST_F(PrinterScreens, EscInstallsNothing) {
  const SettingsRecord old = p.settings;
  const std::uint8_t before = p.settings.installed_printer;
  start([&] { install_printer(p); });
  keys({"Esc"});
  finish();
  EXPECT_EQ(p.settings.installed_printer, before);
  EXPECT_EQ(p.settings.code_init, old.code_init);
}

// Eleven Enters step through the eleven family slots without changing them. The twelfth prompt is
// for the other characters, and its Enter closes the editor with the defaults kept.
TEST_F(PrinterScreens, BoxEditor) {
  const auto defaults = p.settings.user_box_chars;
  start([&] { edit_box_chars(p); });
  EXPECT_EQ(machine.text(13, 7, 20), "Change IBM Character");
  EXPECT_EQ(machine.text(15, 24, 3), "to:");
  // The first slot's character is shown as its first family byte, 0xDA, which translate_box_char
  // maps to slot 0.
  EXPECT_EQ(machine.ch(13, 30), 0xDA);
  EXPECT_EQ(machine.ch(15, 30), '+');
  for (int slot = 0; slot < 11; ++slot) machine.press("Enter");
  machine.settle();
  EXPECT_EQ(machine.text(13, 30, 16), "Other characters");
  EXPECT_EQ(machine.text(14, 37, 9), "above 127");
  keys({"Enter"});
  finish();
  EXPECT_EQ(p.settings.user_box_chars, defaults);
}

// After two slots the prompt shows 0xC0, a byte of slot 2. Esc ends the editor but keeps the slots
// already entered.
TEST_F(PrinterScreens, EscKeepsTheSlotsChanged) {
  const auto defaults = p.settings.user_box_chars;
  start([&] { edit_box_chars(p); });
  keys({"a", "Enter", "b", "Enter"});
  EXPECT_EQ(machine.ch(13, 30), 0xC0);
  keys({"Esc"});
  finish();
  EXPECT_EQ(p.settings.user_box_chars[0], 'a');
  EXPECT_EQ(p.settings.user_box_chars[1], 'b');
  EXPECT_EQ(p.settings.user_box_chars[2], defaults[2]);
}

}  // namespace
}  // namespace lorvane::printer
