#pragma once
// What the fuzz targets share: reading the fuzzer's bytes, turning them into the test machine's
// script of keys and mouse events, and running the program until that script is used up.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "platform/keys.h"
#include "platform/test_machine/test_machine.h"

namespace lorvane::fuzz {

[[noreturn]] inline void fail(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

inline void check(bool condition, const char* what) {
  if (!condition) fail(what);
}

// Takes bytes from the front of the input; zeros once it runs out.
class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::size_t left() const { return size_ - at_; }
  std::span<const std::uint8_t> take(std::size_t count) {
    count = std::min(count, left());
    const std::span<const std::uint8_t> taken(data_ + at_, count);
    at_ += count;
    return taken;
  }
  std::span<const std::uint8_t> rest() { return take(left()); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

inline std::string text_of(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Keys the program's screens act on, for the bytes that choose a common key.
inline constexpr platform::KeyCode common_keys[16] = {
    platform::key::escape, platform::key::enter,     platform::key::space,
    platform::key::down,   platform::key::up,        platform::key::left,
    platform::key::right,  platform::key::page_down, platform::key::page_up,
    platform::key::home,   platform::key::end,       0x1579 /* y */,
    0x316E /* n */,        platform::key::tab,       platform::key::backspace,
    platform::key::del,
};

// One script step from the next byte (and an operand byte or two for some):
//   00-5F  the character 0x20 + byte as typed (0x7F as a bare code)
//   60-69  F1 to F10            6A-83  Alt-A to Alt-Z       84-9D  Ctrl-A to Ctrl-Z
//   9E-9F  any key code (two operand bytes)
//   A0-BF  a left click, A0-A7 right clicks (operands: row, column)
//   C0-C7  a left button held for 1-8 hundredths (operands: row, column)
//   C8-CF  a pause of 1-8 hundredths
//   D0-DF  Ins, Home, PgUp, Del, End, PgDn and friends (named keys)
//   E0-FF  the common keys above, twice as likely as the rest
inline void script_step(platform::TestMachine& machine, Input& in) {
  const std::uint8_t b = in.byte();
  if (b < 0x60) {
    const char ch = static_cast<char>(0x20 + b);
    const auto code = platform::key_for_char(ch);
    machine.press(code ? *code : static_cast<platform::KeyCode>(0x20 + b));
  } else if (b < 0x6A) {
    machine.press(static_cast<platform::KeyCode>(platform::key::f1 + (b - 0x60) * 0x100));
  } else if (b < 0x84) {
    machine.press(platform::alt_letter(static_cast<char>('A' + (b - 0x6A))));
  } else if (b < 0x9E) {
    machine.press(platform::ctrl_letter(static_cast<char>('A' + (b - 0x84))));
  } else if (b < 0xA0) {
    machine.press(in.word());
  } else if (b < 0xC0) {
    const int row = in.byte() % 25;
    const int col = in.byte() % 80;
    machine.click(row, col, b < 0xA8 ? 1 : 0);
  } else if (b < 0xC8) {
    const int row = in.byte() % 25;
    const int col = in.byte() % 80;
    machine.hold(row, col, 0, 1 + (b - 0xC0));
  } else if (b < 0xD0) {
    machine.pause(1 + (b - 0xC8));
  } else if (b < 0xE0) {
    static constexpr platform::KeyCode named[16] = {
        platform::key::insert,  platform::key::home,      platform::key::page_up,
        platform::key::del,     platform::key::end,       platform::key::page_down,
        platform::key::up,      platform::key::down,      platform::key::left,
        platform::key::right,   platform::key::backspace, platform::key::tab,
        0x0F00 /* Shift-Tab */, platform::key::enter,     platform::key::escape,
        platform::key::space,
    };
    machine.press(named[b - 0xD0]);
  } else {
    machine.press(common_keys[(b - 0xE0) % 16]);
  }
}

// The test machine as the fuzzers use it. A program that polls again and again without waiting
// (a held button repeating at full mouse speed) gets the next step of the script as if it had
// waited, as a real user's release would come; `on_wait` looks at the program at every wait.
class FuzzMachine : public platform::TestMachine {
 public:
  using TestMachine::TestMachine;
  void idle() override {
    polls_ = 0;
    if (on_wait) on_wait();
    TestMachine::idle();
  }
  std::function<void()> on_wait;

 protected:
  void pump_input() override {
    if (++polls_ > busy_polls) {
      idle();
      return;
    }
    TestMachine::pump_input();
  }

 private:
  static constexpr int busy_polls = 20000;
  int polls_ = 0;
};

// Up to `most` steps from the next `length` bytes.
inline void script_steps(platform::TestMachine& machine, std::span<const std::uint8_t> bytes,
                         std::size_t most) {
  Input in(bytes.data(), bytes.size());
  for (std::size_t i = 0; i < most && in.left() > 0; ++i) script_step(machine, in);
}

// Runs `body` on this thread: the script is delivered as the program waits, and the first wait
// with nothing left ends the run. True when the body returned by itself.
template <typename Body>
bool run_script(Body&& body) {
  try {
    body();
    return true;
  } catch (const platform::InputExhausted&) {
    return false;
  }
}

// The fuzzers make a fresh test machine for every run, so that nothing (open handles, captured
// output, the clock, a button left down) carries over from one input to the next.
inline platform::TestMachineOptions machine_options(bool colour, bool mouse,
                                                    std::string drives = "C") {
  platform::TestMachineOptions options;
  options.colour = colour;
  options.mouse = mouse;
  options.drive_letters = std::move(drives);
  return options;
}

}  // namespace lorvane::fuzz
