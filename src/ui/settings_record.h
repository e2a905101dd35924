#pragma once
// The settings record: every setting of the program in one fixed 362-byte record that is also,
// byte for byte, the configuration file. Plain data shared by every layer above the machine.

#include <array>
#include <cstddef>
#include <cstdint>

namespace lorvane {

// A 16-bit little-endian value stored as two bytes, so the record has no padding and the same
// bytes on every host.
class Le16 {
 public:
  constexpr Le16() = default;
  constexpr Le16(std::uint16_t value)  // NOLINT: converts like the number it holds
      : bytes_{static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)} {}
  constexpr operator std::uint16_t() const {  // NOLINT
    return static_cast<std::uint16_t>(bytes_[0] | bytes_[1] << 8);
  }
  constexpr Le16& operator=(std::uint16_t value) { return *this = Le16(value); }

 private:
  std::uint8_t bytes_[2] = {0, 0};
};

// A printer control string: bytes ended by 0xFF, the rest of the field 0xFF.
template <std::size_t Size>
using CodeField = std::array<std::uint8_t, Size>;

inline constexpr std::size_t settings_record_size = 362;

inline constexpr std::uint16_t device_ptr_lpt1 = 0xC858;
inline constexpr std::uint16_t device_ptr_lpt2 = 0xC853;
inline constexpr std::uint16_t device_ptr_named = 0x1251;

struct SettingsRecord {
  std::uint8_t attr_normal;
  std::uint8_t attr_highlight;
  std::uint8_t attr_mark;
  std::uint8_t attr_cursor;
  std::uint8_t attr_today;
  std::uint8_t header_off;
  std::uint8_t print_mode;
  std::uint8_t reserved_7;
  std::array<std::uint8_t, 66> file_mask;
  std::uint8_t installed_printer;
  std::uint8_t adapter_digit;  // written at every start by the adapter detection; not read
  std::uint8_t reserved_76;
  Le16 view_reference;  // working value of the View menu; meaningless in the file
  Le16 reserved_79;
  std::array<std::uint8_t, 12> user_box_chars;
  std::uint8_t box_mode;
  std::uint8_t auto_advance;
  std::uint8_t sound_off;
  CodeField<11> code_init;
  CodeField<11> code_formfeed;
  CodeField<22> code_special;
  CodeField<11> code_pica;
  CodeField<11> code_compress;
  CodeField<11> code_nlq;
  CodeField<11> code_end;
  std::array<std::uint8_t, 2> reserved_184;
  std::uint8_t pica_on;
  std::uint8_t nlq_on;
  std::uint8_t compress_on;
  std::uint8_t filter_on;
  std::uint8_t mouse_reversed;
  std::uint8_t line_numbers;
  std::uint8_t mouse_speed;
  std::uint8_t new_copy_date;
  std::uint8_t special_on;
  std::uint8_t reserved_195;
  Le16 reserved_196;
  Le16 sort_key_length;
  Le16 sort_key_offset;
  Le16 sort_key_offset2;
  std::uint8_t sort_mode;
  Le16 sort_message;  // working reference, recomputed at start from sort_mode
  Le16 page_length;
  Le16 skip_lines;
  Le16 lines_per_page_printed;
  std::uint8_t title_pause;
  std::uint8_t reserved_214;
  std::uint8_t clear_on_exit;
  std::array<std::uint8_t, 82> reserved_216;
  Le16 left_margin;
  Le16 right_margin;
  Le16 compress_right_margin;
  std::uint8_t smart_mode;
  Le16 compress_left_margin;
  std::uint8_t trim_leading_spaces;
  std::uint8_t linefeed_strip;
  Le16 device_name_ptr;
  std::uint8_t device_choice;
  std::uint8_t redirect_codes_off;
  std::uint8_t single_sheet;
  std::uint8_t snow_wait;
  std::uint8_t copy_in_progress;
  std::array<std::uint8_t, 2> mouse_pointer;  // attribute, then character
  std::array<std::uint8_t, 43> device_name;   // max 40, count, characters, zero
  std::uint8_t delete_left_margin;

  // The built-in record a first run uses and writes.
  static SettingsRecord defaults();
  // The record as the bytes of the configuration file.
  const std::uint8_t* bytes() const { return reinterpret_cast<const std::uint8_t*>(this); }
  std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this); }
};

static_assert(sizeof(SettingsRecord) == settings_record_size);
static_assert(alignof(SettingsRecord) == 1);
static_assert(offsetof(SettingsRecord, attr_today) == 4);
static_assert(offsetof(SettingsRecord, print_mode) == 6);
static_assert(offsetof(SettingsRecord, file_mask) == 8);
static_assert(offsetof(SettingsRecord, installed_printer) == 74);
static_assert(offsetof(SettingsRecord, adapter_digit) == 75);
static_assert(offsetof(SettingsRecord, view_reference) == 77);
static_assert(offsetof(SettingsRecord, user_box_chars) == 81);
static_assert(offsetof(SettingsRecord, box_mode) == 93);
static_assert(offsetof(SettingsRecord, sound_off) == 95);
static_assert(offsetof(SettingsRecord, code_init) == 96);
static_assert(offsetof(SettingsRecord, code_formfeed) == 107);
static_assert(offsetof(SettingsRecord, code_special) == 118);
static_assert(offsetof(SettingsRecord, code_pica) == 140);
static_assert(offsetof(SettingsRecord, code_compress) == 151);
static_assert(offsetof(SettingsRecord, code_nlq) == 162);
static_assert(offsetof(SettingsRecord, code_end) == 173);
static_assert(offsetof(SettingsRecord, pica_on) == 186);
static_assert(offsetof(SettingsRecord, mouse_reversed) == 190);
static_assert(offsetof(SettingsRecord, mouse_speed) == 192);
static_assert(offsetof(SettingsRecord, special_on) == 194);
static_assert(offsetof(SettingsRecord, sort_key_length) == 198);
static_assert(offsetof(SettingsRecord, sort_mode) == 204);
static_assert(offsetof(SettingsRecord, sort_message) == 205);
static_assert(offsetof(SettingsRecord, page_length) == 207);
static_assert(offsetof(SettingsRecord, lines_per_page_printed) == 211);
static_assert(offsetof(SettingsRecord, title_pause) == 213);
static_assert(offsetof(SettingsRecord, clear_on_exit) == 215);
static_assert(offsetof(SettingsRecord, left_margin) == 298);
static_assert(offsetof(SettingsRecord, compress_right_margin) == 302);
static_assert(offsetof(SettingsRecord, smart_mode) == 304);
static_assert(offsetof(SettingsRecord, compress_left_margin) == 305);
static_assert(offsetof(SettingsRecord, trim_leading_spaces) == 307);
static_assert(offsetof(SettingsRecord, linefeed_strip) == 308);
static_assert(offsetof(SettingsRecord, device_name_ptr) == 309);
static_assert(offsetof(SettingsRecord, device_choice) == 311);
static_assert(offsetof(SettingsRecord, redirect_codes_off) == 312);
static_assert(offsetof(SettingsRecord, single_sheet) == 313);
static_assert(offsetof(SettingsRecord, snow_wait) == 314);
static_assert(offsetof(SettingsRecord, copy_in_progress) == 315);
static_assert(offsetof(SettingsRecord, mouse_pointer) == 316);
static_assert(offsetof(SettingsRecord, device_name) == 318);
static_assert(offsetof(SettingsRecord, delete_left_margin) == 361);

}  // namespace lorvane
