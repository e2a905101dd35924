#pragma once
// A fresh program on a fresh test machine for the viewer, with readers for the text area.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "config/file_encodings.h"
#include "platform/test_machine/test_machine.h"
#include "shell/program.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "viewer/viewer.h"

namespace lorvane::viewer {

// "line 01" to "line NN", each ended by `line_end`.
inline std::string numbered_lines(int count, const std::string& line_end = "\r\n") {
  std::string text;
  for (int i = 1; i <= count; ++i) {
    char line[16];
    std::snprintf(line, sizeof line, "line %02d", i);
    text += line + line_end;
  }
  return text;
}

inline std::string line_label(int number) {
  char line[16];
  std::snprintf(line, sizeof line, "line %02d", number);
  return line;
}

// What page() reads when lines `first` to `last` show from row 0.
inline std::string page_of(int first, int last) {
  std::string shown;
  for (int i = first; i <= last; ++i) shown += (shown.empty() ? "" : " ") + line_label(i).substr(5);
  return shown;
}

// A fresh program on a fresh test machine; a table test makes one per case.
class ViewerRig {
 public:
  ViewerRig() : p(machine) {
    ui::mouse_reset(p.kit);
    ui::mouse_set_pointer(p.kit);
    p.run.menu_attr = p.settings.attr_mark;
  }

  // Starts the viewer on C:\`name` holding `contents`; it runs until it waits for input.
  void view(const std::string& contents, const std::string& name = "TEXT.TXT") {
    machine.write_file('C', name, contents);
    start(name);
  }
  // The encoding the viewer and the print menu find chosen for C:\`name`.
  void choose_encoding(print::TextEncoding encoding, const std::string& name = "TEXT.TXT") {
    config::choose_encoding(p.text_settings, machine.dos(), "C:\\" + name, encoding);
  }
  void start(const std::string& name) {
    machine.start([this, name] { view_file(p, name); });
  }

  void press(const char* key) {
    machine.press(key);
    machine.settle();
  }
  void click(int row, int col, int button = 0) {
    machine.click(row, col, button);
    machine.settle();
  }
  void leave() {
    machine.press("Esc");
    machine.settle();
    ASSERT_TRUE(machine.program_finished()) << machine.screen_dump();
  }

  // A row of the text area without its trailing blanks.
  std::string row_text(int row) const {
    std::string text = machine.text(row, 0, 80);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  // The rows that start with "line NN": the numbers shown, from row 0 down to the first row that
  // does not.
  std::string page() const {
    std::string shown;
    for (int row = 0; row < 24; ++row) {
      std::string text = machine.text(row, 0, 8);
      if (text.rfind("line ", 0) != 0) break;
      if (text.back() == ' ' || text.back() == '\x11') text.pop_back();
      shown += (shown.empty() ? "" : " ") + text.substr(5);
    }
    return shown;
  }

  platform::TestMachine machine;
  Program p;
};

class ViewerTest : public ::testing::Test, public ViewerRig {};

}  // namespace lorvane::viewer
