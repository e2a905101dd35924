#pragma once
// A formatter on a fresh test machine, with a port that keeps what is written.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/test_machine/test_machine.h"
#include "print/line_formatter.h"
#include "printmenu/print_screens.h"
#include "ui/kit.h"
#include "ui/settings_record.h"

namespace lorvane::print {

// Keeps the bytes written; fails the writes whose number (from 0) is listed, writing nothing.
class CapturePort : public OutputPort {
 public:
  std::size_t write(std::span<const std::uint8_t> bytes) override {
    const int number = writes++;
    for (const int failing : fail_writes) {
      if (failing == number) return 0;
    }
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return bytes.size();
  }

  std::string text;
  int writes = 0;
  std::vector<int> fail_writes;
};

// The formatter answered on the screen, as in the print job; `sheet` answers the single-sheet
// pauses instead when set.
class FixtureScreen : public printmenu::FormatScreen {
 public:
  using FormatScreen::FormatScreen;
  bool single_sheet_pause(std::uint64_t number) override {
    return sheet ? sheet(number) : FormatScreen::single_sheet_pause(number);
  }

  std::function<bool(std::uint64_t)> sheet;
};

struct FormatFixture {
  FormatFixture() {
    settings.lines_per_page_printed = 0;  // most cases are about lines, not pages
    job.output = &port;
    job.host = &screen;
  }

  // Starts a file as the print job does, formats the text as one block per piece (as long as
  // the job goes on with the file) and ends the file.
  std::string format(std::initializer_list<std::string_view> pieces) {
    return format(std::vector<std::string_view>(pieces));
  }
  std::string format(const std::vector<std::string_view>& pieces) {
    state.file_start = true;
    FormatContext context{settings, state, job, out};
    for (std::string_view piece : pieces) {
      if (job.write_failed || state.range_done || state.abort_state != abort_code::go_on) break;
      const std::vector<std::uint8_t> block(piece.begin(), piece.end());
      format_block(context, block);
    }
    finish_file(context);
    return port.text;
  }
  std::string format(std::string_view text) { return format({text}); }

  platform::TestMachine machine;
  SettingsRecord settings = SettingsRecord::defaults();
  ui::Kit kit{machine, settings};
  FixtureScreen screen{kit};
  FormatState state;
  JobState job;
  OutputBuffer out;
  CapturePort port;
};

}  // namespace lorvane::print
