#pragma once
// A fresh kit on a fresh test machine with the built-in settings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/test_machine/test_machine.h"
#include "ui/kit.h"
#include "ui/settings_record.h"

namespace lorvane::ui {

class KitTest : public ::testing::Test {
 protected:
  // Scripts keys: a one-character entry is typed, a longer one is a key name ("Enter", "F1").
  void script(const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
      if (key.size() == 1) {
        machine.type(key);
      } else {
        machine.press(key);
      }
    }
  }

  // Every cell gets its own character and colour, so that any misplaced write shows.
  void fill_screen_with_pattern() {
    for (int row = 0; row < platform::screen_rows; ++row) {
      for (int col = 0; col < platform::screen_cols; ++col) {
        machine.video().at(row, col) = {static_cast<std::uint8_t>('A' + (row + col) % 26),
                                        static_cast<std::uint8_t>(row * 7 + col)};
      }
    }
  }

  platform::TestMachine machine;
  SettingsRecord settings = SettingsRecord::defaults();
  Kit kit{machine, settings};
};

}  // namespace lorvane::ui
