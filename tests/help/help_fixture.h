#pragma once
// A fresh program on a fresh test machine with a mouse driver and a patterned screen, so that
// any cell a screen forgets to give back shows.

#include <gtest/gtest.h>

#include <string>

#include "platform/test_machine/test_machine.h"
#include "shell/program.h"
#include "ui/mouse.h"

namespace lorvane::help {

class HelpFixture : public ::testing::Test {
 protected:
  HelpFixture() {
    ui::mouse_reset(program.kit);
    ui::mouse_show(program.kit);  // as the file screen leaves it
    for (int row = 0; row < platform::screen_rows; ++row) {
      for (int col = 0; col < platform::screen_cols; ++col) {
        machine.video().at(row, col) = {static_cast<std::uint8_t>('a' + (row + col) % 26),
                                        static_cast<std::uint8_t>(row * 7 + col)};
      }
    }
    before = machine.video();
  }

  // Keys by name; a single character is typed.
  void keys(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      if (std::string(name).size() == 1) {
        machine.type(name);
      } else {
        machine.press(name);
      }
    }
  }

  bool screen_restored() const { return machine.video().cells() == before.cells(); }

  platform::TestMachine machine;
  Program program{machine};
  platform::Video before;
};

}  // namespace lorvane::help
