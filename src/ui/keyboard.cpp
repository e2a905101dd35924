/*
 * Reads keys, turning mouse-wheel notches into Up and Down while a WheelArrows lives, and builds
 * line entry, number entry, beeps and pauses on top of them. read_key and key_ready share
 * wheel_notches, so notches fetched by either are handed out one per read_key call. input_line
 * fills an InputRecord, parse_number checks its digits, and enter_number repeats both until a
 * number is accepted or the entry is abandoned or empty. delay_hundredths is shared by beep, tone
 * and delay.
 */
#include "ui/keyboard.h"

#include <algorithm>
#include <chrono>

#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::ui {

namespace {

// Far longer than any pause the program asks for, so a wild value cannot freeze it.
constexpr std::uint16_t longest_delay_hundredths = 6000;

// Divided by a tone value to give the count for Machine::tone: 523 gives 2530 by integer division.
constexpr std::uint32_t timer_input_count = 1'323'648;

// While a line is entered, pasted text is typed into it.
class PasteTyped {
 public:
  // Turns pasted typing on for its lifetime and puts back the setting it found.
  explicit PasteTyped(platform::Machine& machine)
      : machine_(machine), before_(machine.paste_typed()) {
    machine_.set_paste_typed(true);
  }
  ~PasteTyped() { machine_.set_paste_typed(before_); }
  PasteTyped(const PasteTyped&) = delete;
  PasteTyped& operator=(const PasteTyped&) = delete;

 private:
  platform::Machine& machine_;
  bool before_;
};

}  // namespace

KeyCode read_key(Kit& kit) {
  KeyboardState& keys = kit.keys;
  // Fresh wheel motion is fetched only when no key waits; notches already fetched still come
  // before a waiting key.
  if (keys.wheel_arrows > 0 && keys.wheel_notches == 0 && !kit.machine.key_waiting())
    keys.wheel_notches = mouse_wheel(kit);
  // With 3 notches towards the user, three calls return Down as wheel_notches falls to 2, 1, 0.
  if (keys.wheel_arrows > 0 && keys.wheel_notches != 0) {
    const bool down = keys.wheel_notches > 0;
    keys.wheel_notches += down ? -1 : 1;
    return down ? platform::key::down : platform::key::up;
  }
  return kit.machine.read_key();
}

bool key_ready(Kit& kit) {
  KeyboardState& keys = kit.keys;
  if (keys.wheel_arrows > 0 && keys.wheel_notches == 0) keys.wheel_notches = mouse_wheel(kit);
  keys.key_waiting =
      (keys.wheel_arrows > 0 && keys.wheel_notches != 0) || kit.machine.key_waiting();
  return keys.key_waiting;
}

WheelArrows::WheelArrows(Kit& kit) : kit_(kit) {
  // Only the outermost instance drains the driver's pending motion; nested ones just count.
  if (kit_.keys.wheel_arrows++ > 0) return;
  mouse_wheel(kit_);
  kit_.keys.wheel_notches = 0;
}

WheelArrows::~WheelArrows() {
  // The last one to go drops undelivered notches.
  if (--kit_.keys.wheel_arrows == 0) kit_.keys.wheel_notches = 0;
}

KeyCode wait_key(Kit& kit) {
  for (;;) {
    // A held button wins over a waiting key: 0 is returned.
    if (kit.mouse.mouse_present != 0) {
      mouse_poll(kit);
      if (kit.mouse.buttons_down != 0) {
        kit.keys.key_waiting = false;
        return 0;
      }
    }
    if (key_ready(kit)) return read_key(kit);
    kit.machine.idle();
  }
}

// The bound ends the loop even while keys or notches keep coming.
void flush_keys(Kit& kit) {
  for (int i = 0; i < 120 && key_ready(kit); ++i) read_key(kit);
}

std::uint8_t to_upper(std::uint8_t ch) {
  return ch >= 'a' && ch <= 'z' ? static_cast<std::uint8_t>(ch - 'a' + 'A') : ch;
}

void input_line(Kit& kit, InputRecord& record, int field_width) {
  const PasteTyped paste(kit.machine);
  auto& bytes = record.bytes;
  const std::uint8_t maximum = bytes[0];
  std::uint8_t count = 0;
  bool abandoned = false;
  unsigned offset = cell_offset(kit.screen);
  const unsigned field_offset = offset;
  const int field_cell = kit.screen.cursor_row * platform::screen_cols + kit.screen.cursor_col;
  // Width 10: lengths 0-9 fit with the cursor cell behind them; from 10 on, the field scrolls.
  const auto scrolled = [&](int length) { return field_width > 0 && length >= field_width; };
  // The end of the text in the field and the cursor in its last cell, on a blank.
  const auto show_end = [&] {
    // Width 10, count 12: bytes[5] to bytes[13] fill cells 0-8, and cell 9 is blanked and holds
    // the cursor.
    const int shown = std::min<int>(count, field_width - 1);
    unsigned at = field_offset;
    for (int i = count - shown; i < count; ++i) at = put_cell(kit, bytes[2 + i], at);
    put_cell(kit, ' ', at);
    offset = at;
    kit.screen.cursor_row = static_cast<std::uint8_t>((field_cell + shown) / platform::screen_cols);
    kit.screen.cursor_col = static_cast<std::uint8_t>((field_cell + shown) % platform::screen_cols);
    set_cursor(kit);
  };

  for (bool done = false; !done;) {
    mouse_poll(kit);
    if (kit.mouse.right_down == 1) {
      abandoned = true;
      break;
    }
    KeyCode code;
    if (kit.keys.pending_key != 0) {
      code = kit.keys.pending_key;
      kit.keys.pending_key = 0;
    } else if (!key_ready(kit)) {
      kit.machine.idle();
      continue;
    } else {
      code = read_key(kit);
    }

    std::uint8_t ch = platform::key_char(code);
    if (ch == 0) {
      if (code != platform::key::left) continue;
      ch = 0x08;  // Left deletes like Backspace
    }
    switch (ch) {
      case 0x0D:
        done = true;
        break;
      case 0x1B:
        abandoned = true;
        done = true;
        break;
      case 0x08:
        if (count == 0) break;
        --count;
        // A field scrolled before this deletion is redrawn: count 10 to 9 in width 10 leaves all 9
        // characters and the cursor in cell 9, as unscrolled typing would.
        if (scrolled(count + 1)) {
          show_end();
        } else {
          cursor_back(kit.screen);
          set_cursor(kit);
          offset = cell_offset(kit.screen);
          put_cell(kit, ' ', offset);
        }
        break;
      default:
        // 0x1A and every byte from 0x1C up are accepted; Enter, Esc and Backspace were taken
        // above.
        if (ch < 0x1C && ch != 0x1A) break;  // Tab and the other control characters
        if (count >= maximum) break;
        bytes[2 + count] = ch;
        ++count;
        if (scrolled(count)) {
          show_end();
        } else {
          put_cell(kit, ch, offset);
          offset = cursor_advance(kit);
        }
        break;
    }
  }

  bytes[2 + count] = 0x0D;
  bytes[3 + count] = 0x00;
  // An abandoned entry keeps its typed bytes but reports 0xFF.
  bytes[1] = abandoned ? 0xFF : count;
  kit.keys.input_count = bytes[1];
  kit.keys.input_start = 2;
  // Count 3 gives 4; count 0 leaves the first position, 2.
  kit.keys.input_last = count > 0 ? 2 + count - 1u : 2;
}

std::optional<std::uint16_t> parse_number(Kit& kit, const InputRecord& record) {
  const std::uint8_t count = record.bytes[1];
  std::uint32_t value = 0;
  // A count above 5 is refused, the 0xFF of an abandoned record too; five digits stay below
  // 100000, well inside 32 bits.
  bool ok = count > 0 && count <= 5;
  for (std::size_t i = 0; ok && i < count; ++i) {
    const std::uint8_t ch = record.bytes[2 + i];
    ok = ch >= '0' && ch <= '9';
    value = value * 10 + static_cast<std::uint32_t>(ch - '0');
    ok = ok && value <= 0xFFFF;
  }
  if (!ok) {
    beep(kit, beep_warning);
    return std::nullopt;
  }
  return static_cast<std::uint16_t>(value);
}

std::optional<std::uint16_t> enter_number(Kit& kit, int row, int col, std::uint8_t maximum,
                                          std::uint16_t limit) {
  // Each turn reopens the entry at (row, col); parse_number has already beeped at a refused
  // number.
  for (;;) {
    kit.screen.cursor_row = static_cast<std::uint8_t>(row);
    kit.screen.cursor_col = static_cast<std::uint8_t>(col);
    set_cursor(kit);
    cursor_show(kit);
    InputRecord record(maximum);
    input_line(kit, record);
    cursor_hide(kit);
    if (record.abandoned() || record.count() == 0) return std::nullopt;
    if (const auto value = parse_number(kit, record)) return std::min(*value, limit);
  }
}

void beep(Kit& kit) {
  if (kit.settings.sound_off != 0) return;
  // Each tone lasts 100 ms, and later delay calls keep this value.
  kit.keys.delay_hundredths = 10;
  const bool warning = kit.keys.beep_kind == beep_warning;
  kit.machine.bell(warning ? platform::BeepKind::warning : platform::BeepKind::normal);
  tone(kit, warning ? 392 : 523);
  tone(kit, warning ? 196 : 261);
}

void beep(Kit& kit, std::uint8_t kind) {
  kit.keys.beep_kind = kind;
  beep(kit);
}

void tone(Kit& kit, std::uint16_t value) {
  const auto duration =
      std::chrono::microseconds(std::chrono::milliseconds(10 * kit.keys.delay_hundredths));
  if (value == 0) {  // no pitch to divide by: keep the time, make no sound
    kit.machine.sleep(duration);
    return;
  }
  kit.machine.tone(static_cast<std::uint16_t>(timer_input_count / value), duration);
}

void delay(Kit& kit) {
  // 65535 hundredths would wait about 11 minutes; the clamp makes it 60 seconds.
  const std::uint16_t hundredths = std::min(kit.keys.delay_hundredths, longest_delay_hundredths);
  kit.machine.sleep(std::chrono::milliseconds(10 * hundredths));
}

void delay(Kit& kit, std::uint16_t hundredths) {
  kit.keys.delay_hundredths = hundredths;
  delay(kit);
}

}  // namespace lorvane::ui
