/*
 * Builds the default settings record by filling a zeroed record with colours, printer control
 * strings, margins, page sizes and the printer device; any field not named here stays zero.
 */
#include "ui/settings_record.h"

#include <algorithm>

namespace lorvane {

namespace {

// An all-0xFF field is an empty control string, since 0xFF ends the string at its first byte.
template <std::size_t Size>
CodeField<Size> empty_code() {
  CodeField<Size> field;
  field.fill(0xFF);
  return field;
}

}  // namespace

SettingsRecord SettingsRecord::defaults() {
  // Value-initialising zeroes every field first, reserved bytes included.
  SettingsRecord r{};
  r.attr_normal = 0x07;
  r.attr_highlight = 0x31;
  r.attr_mark = 0x1F;
  r.attr_cursor = 0x6E;
  r.attr_today = 0x09;
  r.header_off = 0x01;
  r.file_mask = {'*', '.', '*'};
  r.installed_printer = '1';
  r.adapter_digit = '0';
  r.reserved_76 = 0x07;
  const char box[] = "+++++|-++++#";
  // Only the 12 box characters are copied, not the literal's closing zero.
  std::copy(box, box + 12, r.user_box_chars.begin());
  r.code_init = empty_code<11>();
  r.code_formfeed = empty_code<11>();
  // Form feed becomes the one-byte string 0x0C, still ended by the 0xFF after it.
  r.code_formfeed[0] = 0x0C;
  r.code_special = empty_code<22>();
  r.code_pica = empty_code<11>();
  r.code_compress = empty_code<11>();
  r.code_nlq = empty_code<11>();
  r.code_end = empty_code<11>();
  r.reserved_184 = {0x42, 0x00};
  r.mouse_speed = 80;
  r.sort_key_length = 8;
  r.page_length = 66;
  r.skip_lines = 8;
  r.lines_per_page_printed = 58;
  r.title_pause = 1;
  r.right_margin = 80;
  r.compress_right_margin = 132;
  r.smart_mode = 1;
  r.device_name_ptr = device_ptr_lpt1;
  r.redirect_codes_off = 1;
  r.mouse_pointer = {0x4E, 0x08};
  // Limit 40, count 3, then "prn"; the remaining bytes are zero, which ends the name.
  r.device_name = {40, 3, 'p', 'r', 'n'};
  return r;
}

}  // namespace lorvane
