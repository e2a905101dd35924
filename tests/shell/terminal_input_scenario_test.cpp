// The whole program fed what a terminal sends: strings nobody asked for change nothing, pasted
// text is typed and never run, and no prompt writes past its frame.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/test_machine/test_machine.h"
#include "shell/run.h"
#include "ui/settings_record.h"

namespace lorvane::shell {
namespace {

using platform::Cell;
using platform::TestMachine;

// Every cell but those of row 1, where the clock and the free disk space change as they will.
std::vector<Cell> screen_cells(const TestMachine& machine) {
  std::vector<Cell> all;
  for (int row = 0; row < platform::screen_rows; ++row) {
    for (int col = 0; col < platform::screen_cols; ++col)
      all.push_back(row == 1 ? Cell{} : machine.video().at(row, col));
  }
  return all;
}

// A program on the file screen of C:, which holds NOTE.TXT, its settings saved before it started.
struct Program {
  Program() {
    machine.write_file('C', "NOTE.TXT", "some text\r\nmore text\r\n");
    SettingsRecord saved = SettingsRecord::defaults();
    saved.title_pause = 0;
    saved_record.assign(reinterpret_cast<const char*>(saved.bytes()), settings_record_size);
    std::FILE* file = std::fopen((machine.config_directory() + "lorv6.cfg").c_str(), "wb");
    std::fwrite(saved_record.data(), 1, saved_record.size(), file);
    std::fclose(file);
    machine.start([this] { run_program(machine); });
  }
  // Presses keys by name; a name of one character is typed.
  void keys(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      if (name.size() == 1) {
        machine.type(name);
      } else {
        machine.press(name);
      }
    }
    machine.settle();
  }
  void quit() {
    keys({"Esc", "y"});
    ASSERT_TRUE(machine.program_finished()) << machine.screen_dump();
  }
  std::string record_at_exit() { return machine.read_file('C', "../config/lorv6.cfg"); }

  TestMachine machine;
  std::string saved_record;
};

TEST(TerminalInputScenario, StringsFromTheTerminalRunNothingAndChangeNoSetting) {
  const struct {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"OSC colour answer (1 would set the print mode)", "\x1b]11;rgb:1111/0000/0000\x1b\\"},
      {"title report (P opens the print menu, B changes the box)", "\x1b]lPB\x1b\\"},
      {"DCS answer (Esc P is Alt-P, the page preview)", "\x1bP1$r0m\x1b\\"},
      {"APC and PM", "\x1b_P2\x1b\\\x1b^S\x07\x1b\\"},
      {"control sequences with intermediates", "\x1b[?2004;1$y\x1b[>1;2c"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Program run;
    run.machine.settle();
    const std::vector<Cell> before = screen_cells(run.machine);
    run.machine.receive(c.bytes);
    run.machine.settle();
    EXPECT_TRUE(screen_cells(run.machine) == before) << run.machine.screen_dump();
    run.quit();
    EXPECT_EQ(run.record_at_exit(), run.saved_record);
  }
}

TEST(TerminalInputScenario, APasteOnTheFileScreenRunsNoCommand) {
  Program run;
  run.machine.settle();
  const std::vector<Cell> before = screen_cells(run.machine);
  run.machine.receive("\x1b[200~q\ny\r\n3\x1b[201~");
  run.machine.settle();
  EXPECT_FALSE(run.machine.program_finished());
  EXPECT_TRUE(screen_cells(run.machine) == before) << run.machine.screen_dump();
  run.quit();
  EXPECT_EQ(run.record_at_exit(), run.saved_record) << "3 would have set the print mode";
}

TEST(TerminalInputScenario, APastedLineIsTypedIntoThePromptAndEnterIsTheUsers) {
  Program run;
  run.keys({"Space", "f", "c"});  // copy the tagged file
  run.machine.receive("\x1b[200~D:\r\n\x1b[201~");
  run.machine.settle();
  EXPECT_EQ(run.machine.text(15, 26, 22), "Enter path to copy to:") << run.machine.screen_dump();
  EXPECT_EQ(run.machine.text(16, 26, 3), "D: ") << run.machine.screen_dump();
  EXPECT_FALSE(run.machine.file_exists('D', "NOTE.TXT"));
  run.keys({"Enter"});
  EXPECT_TRUE(run.machine.file_exists('D', "NOTE.TXT")) << run.machine.screen_dump();
}

// Every prompt whose entry is longer than a few characters: typed beyond its length, it writes
// nothing outside its frame, keeps its cursor inside, and Esc leaves the screen as Esc alone does.
TEST(TerminalInputScenario, NoPromptWritesPastItsFrame) {
  const struct {
    const char* what;
    std::vector<std::string> open;  // from the file screen, the bar on NOTE.TXT
    int top, left, bottom, right;   // the frame
  } cases[] = {
      {"copy", {"Space", "f", "c"}, 14, 25, 18, 72},
      {"move", {"Space", "f", "m"}, 14, 25, 18, 72},
      {"rename", {"Alt-R"}, 9, 0, 12, 77},
      {"make directory", {"F5"}, 7, 7, 14, 73},
      {"change directory", {"d", "d"}, 20, 0, 23, 79},
      {"find in the viewer", {"v", "v", "/"}, 10, 8, 12, 71},
      {"redirect to a file", {"p", "r"}, 0, 0, 4, 79},
      {"another file to print", {"p", "p", "x"}, 4, 1, 6, 69},
      {"device name", {"s", "s", "Alt-S"}, 12, 20, 19, 62},
      {"page range", {"Ctrl-P", "Enter"}, 10, 25, 15, 55},
  };
  const std::string typed(70, 'w');
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Cell> after_esc_alone;
    {
      Program run;
      run.keys(c.open);
      run.keys({"Esc"});
      after_esc_alone = screen_cells(run.machine);
    }
    Program run;
    run.keys(c.open);
    const std::vector<Cell> opened = screen_cells(run.machine);
    run.machine.type(typed);
    run.machine.settle();
    const std::vector<Cell> full = screen_cells(run.machine);
    for (int row = 0; row < platform::screen_rows; ++row) {
      for (int col = 0; col < platform::screen_cols; ++col) {
        if (row >= c.top && row <= c.bottom && col >= c.left && col <= c.right) continue;
        const std::size_t at = static_cast<std::size_t>(row * platform::screen_cols + col);
        ASSERT_TRUE(full[at] == opened[at]) << "row " << row << " col " << col << "\n"
                                            << run.machine.screen_dump();
      }
    }
    const int cursor_row = run.machine.video().cursor_row();
    const int cursor_col = run.machine.video().cursor_col();
    EXPECT_TRUE(cursor_row > c.top && cursor_row < c.bottom && cursor_col > c.left &&
                cursor_col < c.right)
        << "cursor at row " << cursor_row << " col " << cursor_col << "\n"
        << run.machine.screen_dump();
    run.keys({"Esc"});
    const std::vector<Cell> after = screen_cells(run.machine);
    for (std::size_t at = 0; at < after.size(); ++at) {
      if (!(after[at] == after_esc_alone[at])) {
        ADD_FAILURE() << "DIFF at " << at / 80 << "," << at % 80 << " '" << after[at].ch << "' vs '"
                      << after_esc_alone[at].ch << "' attr " << int(after[at].attr) << " vs "
                      << int(after_esc_alone[at].attr);
        break;
      }
    }
    EXPECT_TRUE(screen_cells(run.machine) == after_esc_alone) << run.machine.screen_dump();
  }
}

}  // namespace
}  // namespace lorvane::shell
