// A small program on the terminal machine for the end-to-end tests. It draws known cells, shows
// the code of each key it reads and the cell of each mouse click on the bottom row, and ends on
// q (or aborts on !, to show the terminal is put back after a crash).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/terminal/terminal_factory.h"

namespace {

using namespace lorvane::platform;

void put(Video& video, int row, int col, const std::string& text, std::uint8_t attr) {
  for (char c : text) video.at(row, col++) = Cell{static_cast<std::uint8_t>(c), attr};
}

void status(Video& video, const std::string& text) {
  for (int col = 0; col < screen_cols; ++col) video.at(24, col) = Cell{' ', 0x70};
  put(video, 24, 0, text, 0x70);
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<TerminalMachine> machine = make_terminal_machine(error);
  if (machine == nullptr) {
    std::fprintf(stderr, "terminal_probe: %s\n", error.c_str());
    return 1;
  }
  Video& video = machine->video();
  video.at(0, 0) = Cell{0xC9, 0x1E};
  for (int col = 1; col < 79; ++col) video.at(0, col) = Cell{0xCD, 0x1E};
  video.at(0, 79) = Cell{0xBB, 0x1E};
  put(video, 0, 2, " PROBE ", 0x1E);
  // Every character from 0x80 up, and the control-range symbols, on rows 2 to 5.
  for (int i = 0; i < 128; ++i)
    video.at(2 + i / 64, 8 + i % 64) = Cell{static_cast<std::uint8_t>(0x80 + i), 0x07};
  for (int i = 0; i < 32; ++i) video.at(5, 8 + i) = Cell{static_cast<std::uint8_t>(i), 0x07};
  put(video, 7, 8, "bright", 0x9F);  // bright white on blue, bit 7 set: blinks or bright background
  put(video, 8, 8, "mono", 0x70);
  // Characters code page 437 lacks on row 10: a narrow one and a wide one.
  put(video, 10, 8, "[", 0x07);
  video.at(10, 9) = Cell{'?', 0x07, U'\u0153'};   // oe ligature
  video.at(10, 10) = Cell{'?', 0x07, U'\u4E2D'};  // a CJK ideograph, two cells
  video.at(10, 11) = Cell{' ', 0x07, right_half};
  put(video, 10, 12, "]", 0x07);
  status(video, "READY");
  video.set_cursor_shape(0x20, 0);

  MouseDriver& mouse = machine->mouse();
  if (mouse.reset()) {
    mouse.set_text_pointer(0x0000, 0x4E08);
    mouse.show();
  }
  int count = 0;
  for (;;) {
    if (machine->key_waiting()) {
      const KeyCode code = machine->read_key();
      if (key_char(code) == 'q') break;
      if (key_char(code) == '!') std::abort();
      char text[80];
      std::snprintf(text, sizeof text, "#%d KEY %04X", ++count, code);
      status(video, text);
      continue;
    }
    for (int button = 0; button < 2; ++button) {
      const PressData press = mouse.press_data(button);
      if (press.count == 0) continue;
      char text[80];
      std::snprintf(text, sizeof text, "#%d CLICK %c ROW %d COL %d", ++count,
                    button == 0 ? 'L' : 'R', press.y / 8, press.x / 8);
      status(video, text);
    }
    machine->idle();
  }
  return 0;
}
