// The terminal machine's costs: testing for a key when none waits (the print formatter asks
// after every byte), and the bytes sent to the terminal for a full-screen change and for
// moving a highlighted bar.

#include <benchmark/benchmark.h>

#include <clocale>
#include <memory>
#include <string>

#include "platform/terminal/pseudo_terminal.h"
#include "platform/terminal/terminal_machine.h"

namespace lorvane::platform {
namespace {

class NoDevices : public DeviceBackend {
 public:
  std::unique_ptr<DeviceStream> open(DeviceName) override { return nullptr; }
};

struct Terminal {
  explicit Terminal(const std::string& term = "xterm-256color") : pty(25, 80) {
    std::setlocale(LC_CTYPE, "C.UTF-8");
    TerminalOptions options;
    options.input_fd = options.output_fd = pty.terminal_fd();
    options.term = term;
    options.handle_signals = false;
    options.devices = std::make_unique<NoDevices>();
    options.working_directory = "/tmp";
    std::string error;
    machine = TerminalMachine::open(std::move(options), error);
    pty.discard_output();
  }
  // Shows the frame and returns the bytes it took and the writes that sent them.
  OutputCounters present() {
    const OutputCounters before = machine->output_counters();
    machine->present();
    const OutputCounters after = machine->output_counters();
    return {after.bytes - before.bytes, after.writes - before.writes, after.frames - before.frames};
  }

  PseudoTerminal pty;
  std::unique_ptr<TerminalMachine> machine;
};

void KeyWaitingWithNothingWaiting(benchmark::State& state) {
  Terminal terminal;
  for (auto _ : state) benchmark::DoNotOptimize(terminal.machine->key_waiting());
}
BENCHMARK(KeyWaitingWithNothingWaiting);

// Two unrelated screens: a file list (six columns of names under a menu bar, a status line) and
// a help page in other colours.
void draw_screen(Video& video, int variant) {
  for (int row = 0; row < screen_rows; ++row) {
    for (int col = 0; col < screen_cols; ++col) {
      Cell cell;
      if (variant == 0) {
        cell.attr = row < 3 ? 0x70 : row == 24 ? 0x1E : 0x1F;
        cell.ch = static_cast<std::uint8_t>(col % 13 == 12 ? ' ' : 'A' + (row * 7 + col) % 26);
      } else {
        cell.attr = (row + col / 20) % 3 == 0 ? 0x3F : 0x30;
        cell.ch = static_cast<std::uint8_t>(' ' + (row * 31 + col * 17) % 95);
      }
      video.at(row, col) = cell;
    }
  }
}

void FullScreenChange(benchmark::State& state) {
  Terminal terminal;
  Video& video = terminal.machine->video();
  int variant = 0;
  OutputCounters total;
  for (auto _ : state) {
    draw_screen(video, ++variant % 2);
    const OutputCounters frame = terminal.present();
    total.bytes += frame.bytes;
    total.writes += frame.writes;
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(total.bytes), benchmark::Counter::kAvgIterations);
  state.counters["writes"] =
      benchmark::Counter(static_cast<double>(total.writes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(FullScreenChange);

// Every cell in another colour than its neighbour: the worst a screen can ask of the terminal.
void FullScreenChangeAllColours(benchmark::State& state) {
  Terminal terminal;
  Video& video = terminal.machine->video();
  int variant = 0;
  OutputCounters total;
  for (auto _ : state) {
    ++variant;
    for (int i = 0; i < screen_rows * screen_cols; ++i)
      video.at(i / screen_cols, i % screen_cols) =
          Cell{static_cast<std::uint8_t>(0xB0 + (i + variant) % 48),
               static_cast<std::uint8_t>(i + variant)};
    const OutputCounters frame = terminal.present();
    total.bytes += frame.bytes;
    total.writes += frame.writes;
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(total.bytes), benchmark::Counter::kAvgIterations);
  state.counters["writes"] =
      benchmark::Counter(static_cast<double>(total.writes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(FullScreenChangeAllColours);

// The cursor bar of a list moves one row down: two rows change colour.
void MoveHighlightedBar(benchmark::State& state) {
  Terminal terminal;
  Video& video = terminal.machine->video();
  draw_screen(video, 0);
  terminal.present();
  int row = 4;
  OutputCounters total;
  for (auto _ : state) {
    for (int col = 0; col < 13; ++col) video.at(row, col).attr = 0x1F;
    row = row == 23 ? 4 : row + 1;
    for (int col = 0; col < 13; ++col) video.at(row, col).attr = 0x70;
    const OutputCounters frame = terminal.present();
    total.bytes += frame.bytes;
    total.writes += frame.writes;
  }
  state.counters["bytes"] =
      benchmark::Counter(static_cast<double>(total.bytes), benchmark::Counter::kAvgIterations);
  state.counters["writes"] =
      benchmark::Counter(static_cast<double>(total.writes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(MoveHighlightedBar);

}  // namespace
}  // namespace lorvane::platform
