#pragma once
// Keys, line and number entry, beeps and delays.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/keys.h"
#include "ui/kit.h"

namespace lorvane::ui {

using platform::KeyCode;

// The line-entry record, laid out as the DOS buffered-input record: byte 0 the maximum, byte 1
// the count (0xFF when abandoned), then the characters, 0x0D and 0x00. Room for any maximum.
struct InputRecord {
  InputRecord() = default;
  explicit InputRecord(std::uint8_t maximum) { bytes[0] = maximum; }

  std::uint8_t maximum() const { return bytes[0]; }
  void set_maximum(std::uint8_t maximum) { bytes[0] = maximum; }
  std::uint8_t count() const { return bytes[1]; }
  bool abandoned() const { return bytes[1] == 0xFF; }
  // The accepted characters (none when abandoned).
  std::string_view text() const {
    return abandoned() ? std::string_view()
                       : std::string_view(reinterpret_cast<const char*>(&bytes[2]), bytes[1]);
  }

  std::array<std::uint8_t, 255 + 4> bytes{};
};

// Waits for a key and returns it.
KeyCode read_key(Kit& kit);
// Sets key_waiting when a key waits (leaving it in the buffer) and returns it.
bool key_ready(Kit& kit);
// Returns a key (key_waiting 1) or 0 as soon as a mouse button is held down (key_waiting 0).
KeyCode wait_key(Kit& kit);
// Discards waiting keys, at most 120.
void flush_keys(Kit& kit);

// While one lives, the mouse wheel types Up and Down, one key a notch, for the screens that move
// a bar with them (pull-down menus, the file list). Notches turned before it are dropped.
class WheelArrows {
 public:
  explicit WheelArrows(Kit& kit);
  ~WheelArrows();
  WheelArrows(const WheelArrows&) = delete;
  WheelArrows& operator=(const WheelArrows&) = delete;

 private:
  Kit& kit_;
};
std::uint8_t to_upper(std::uint8_t ch);

// Edits a line at the cursor in text_attr into the record (its maximum set by the caller):
// Enter finishes, Esc or the right mouse button abandon, Backspace and Left delete. Takes
// pending_key first when one was handed over. Sets input_count, input_start and input_last.
// Pasted text is typed as it comes (see Machine::set_paste_typed). With a `field_width`, the
// entry keeps to that many cells: a longer text scrolls, its end shown with the cursor in the
// last cell; without, it runs on along the screen's rows.
void input_line(Kit& kit, InputRecord& record, int field_width = 0);
// The value of the typed digits; nothing, after a warning beep, for more than five characters,
// a non-digit, an empty entry or a value above 65535.
std::optional<std::uint16_t> parse_number(Kit& kit, const InputRecord& record);

// The entry of every numeric prompt, the caller's window drawn: at (row, col) up to `maximum`
// characters with the cursor shown; a refused number is asked again; the result is clamped to
// `limit`. Nothing when the entry was abandoned or empty: the old value stays.
std::optional<std::uint16_t> enter_number(Kit& kit, int row, int col, std::uint8_t maximum,
                                          std::uint16_t limit);

// Two short tones of beep_kind, or nothing when sound_off is set.
void beep(Kit& kit);
void beep(Kit& kit, std::uint8_t kind);  // sets beep_kind first
// One tone of timer count 1,323,648 / value lasting delay_hundredths.
void tone(Kit& kit, std::uint16_t value);
// Waits delay_hundredths hundredths of a second.
void delay(Kit& kit);
void delay(Kit& kit, std::uint16_t hundredths);  // sets delay_hundredths first

}  // namespace lorvane::ui
