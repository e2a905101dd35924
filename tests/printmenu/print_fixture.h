#pragma once
// The file screen on a fresh test machine with files to print, and readers for what the printer
// received.

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "browser/browser_fixture.h"
#include "platform/test_machine/test_machine.h"
#include "config/file_encodings.h"
#include "text/text_encoding.h"

namespace lorvane::print {

class PrintTest : public browser::BrowserTest {
 protected:
  using BrowserTest::BrowserTest;
  using Files = std::initializer_list<std::pair<std::string, std::string>>;

  // Writes the files on C: and shows them; at the root the first file is on slot (5, 1).
  void show_files(Files files) {
    for (const auto& [name, contents] : files) machine.write_file('C', name, contents);
    rebuild();
  }

  // The encoding kept for C:\`name`, as the viewer's E key keeps it.
  void choose_encoding(const std::string& name, TextEncoding encoding) {
    config::choose_encoding(p.text_settings, machine.dos(), "C:\\" + name, encoding);
  }

  void tag(int row, int col, int copies = 1) {
    put_cursor(row, col);
    browser::toggle_tag(p);
    p.file_list.set_copies(static_cast<std::uint8_t>(copies));
  }
  bool tagged(int row, int col) const {
    const std::uint8_t m = marker_at(row, col);
    return m == browser::marker::tagged || m == browser::marker::today_tagged;
  }

  template <std::size_t Size>
  static void set_code(CodeField<Size>& field, std::string_view bytes) {
    field.fill(0xFF);
    for (std::size_t i = 0; i < bytes.size(); ++i) field[i] = static_cast<std::uint8_t>(bytes[i]);
  }

  std::string printed() const { return machine.device_output(platform::DeviceName::lpt1); }
  std::size_t open_handles() { return p.machine.dos().open_handle_count(); }
  bool warned() const {
    for (const platform::BeepKind kind : machine.beeps()) {
      if (kind == platform::BeepKind::warning) return true;
    }
    return false;
  }

  // Runs the operation on the program's thread until it waits for input with the script used.
  void start(std::function<void()> operation) {
    machine.start(std::move(operation));
    machine.settle();
  }
  void finish() {
    machine.settle();
    ASSERT_TRUE(machine.program_finished()) << machine.screen_dump();
  }
};

}  // namespace lorvane::print
