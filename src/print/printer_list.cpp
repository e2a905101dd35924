/*
 * Holds the built-in printer codes as byte strings, each closed by 0xFF, and the list pairing a
 * menu key and its text with an init, pica, NLQ and compress string. printer_list hands out the
 * whole list and find_printer looks an entry up by key. install_printer_entry writes an entry's
 * strings into the settings fields and then derives the end code from the init field it has just
 * written.
 */
#include "print/printer_list.h"

#include <algorithm>
#include <array>

#include "print/code_string.h"

namespace lorvane::printer {

namespace {

using Code = std::span<const std::uint8_t>;

// Holds only the closing 0xFF, for entries that send nothing for a slot.
constexpr std::uint8_t empty[] = {0xFF};

constexpr std::uint8_t diconix_init[] = {0x1B, 0x40, 0x1B, 0x07, 0xFF};
constexpr std::uint8_t diconix_pica[] = {0x12, 0x1B, 0x49, 0x00, 0xFF};
constexpr std::uint8_t diconix_nlq[] = {0x1B, 0x49, 0x02, 0xFF};
constexpr std::uint8_t esc_si[] = {0x1B, 0x0F, 0xFF};

constexpr std::uint8_t epson_init[] = {0x1B, 0x40, 0x1B, 0x74, 0x01, 0xFF};
constexpr std::uint8_t epson_lq_pica[] = {0x1B, 0x12, 0x1B, 0x50, 0xFF};
constexpr std::uint8_t esc_x1[] = {0x1B, 0x78, 0x01, 0xFF};
constexpr std::uint8_t dc2[] = {0x12, 0xFF};
constexpr std::uint8_t esc_g[] = {0x1B, 0x47, 0xFF};
constexpr std::uint8_t si[] = {0x0F, 0xFF};
constexpr std::uint8_t esc_p[] = {0x1B, 0x50, 0xFF};

constexpr std::uint8_t ibm_init[] = {0x1B, 0x37, 0xFF};
constexpr std::uint8_t ibm_graphic_pica[] = {0x12, 0x1B, 0x48, 0xFF};

constexpr std::uint8_t nec_p2200_init[] = {0x1C, 0x40, 0x1B, 0x36, 0xFF};
constexpr std::uint8_t nec_p5xl_init[] = {0x1C, 0x40, 0xFF};
constexpr std::uint8_t nec_pica[] = {0x12, 0x1B, 0x50, 0xFF};

constexpr std::uint8_t oki_init[] = {0x18, 0xFF};
constexpr std::uint8_t oki_pica[] = {0x1E, 0x1B, 0x30, 0xFF};
constexpr std::uint8_t oki_nlq[] = {0x1B, 0x31, 0xFF};
constexpr std::uint8_t oki_compress[] = {0x1D, 0xFF};

constexpr std::uint8_t kx1091_init[] = {0x1B, 0x40, 0x1B, 0x37, 0xFF};
constexpr std::uint8_t kx1091_nlq[] = {0x1B, 0x6E, 0xFF};
constexpr std::uint8_t kx1080_init[] = {0x1B, 0x6D, 0x02, 0xFF};
constexpr std::uint8_t dc2_esc_x0[] = {0x12, 0x1B, 0x78, 0x00, 0xFF};
constexpr std::uint8_t kx1124_init[] = {0x1B, 0x40, 0x1A, 0x32, 0xFF};

constexpr std::uint8_t tandy_pica[] = {0x1B, 0x13, 0xFF};
constexpr std::uint8_t tandy_nlq[] = {0x1B, 0x12, 0xFF};
constexpr std::uint8_t tandy_compress[] = {0x1B, 0x14, 0xFF};
constexpr std::uint8_t tandy_ibm_pica[] = {0x1B, 0x12, 0xFF};

constexpr std::uint8_t toshiba_pica[] = {0x1B, 0x5D, 0xFF};
constexpr std::uint8_t toshiba_nlq[] = {0x1B, 0x2A, 0x32, 0xFF};
constexpr std::uint8_t toshiba_compress[] = {0x1B, 0x2A, 0x30, 0x1B, 0x5B, 0xFF};

constexpr std::uint8_t citizen_pica[] = {0x1B, 0x78, 0x00, 0x12, 0xFF};

// HP PCL: reset, symbol set, pitch, stroke weight, compressed pitch.
constexpr std::uint8_t laser_init[] = {0x1B, 0x45, 0x1B, 0x28, 0x31, 0x30, 0x55, 0x0D, 0xFF};
constexpr std::uint8_t laser_pica[] = {0x1B, 0x28, 0x73, 0x31, 0x30, 0x48, 0x0D, 0xFF};
constexpr std::uint8_t laser_nlq[] = {0x1B, 0x28, 0x73, 0x33, 0x42, 0x0D, 0xFF};
constexpr std::uint8_t laser_compress[] = {0x1B, 0x26, 0x6B, 0x32, 0x53, 0x0D, 0xFF};

// Keys run '1' to '9' then 'A' to 'J' in menu order; entries 1, F, G and H send no init code, and
// only the last entry has laser set.
constexpr std::array<PrinterEntry, 19> entries{{
    {'1', " 1. Generic \xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF\xAF Default setting", "", empty,
     empty, empty, empty, false},
    {'2', " 2. Diconix Inkjet 150", "", diconix_init, diconix_pica, diconix_nlq, esc_si, false},
    {'3', " 3. Epson LQ", "", epson_init, epson_lq_pica, esc_x1, esc_si, false},
    {'4', " 4. Epson FX", "", epson_init, dc2, esc_g, si, false},
    {'5', " 5. Epson LX-800", "", epson_init, esc_p, esc_x1, esc_si, false},
    {'6', " 6. Epson 4000/4500 ActionPrinter  LQ- 500,510,800,850,1000,1010,1050,1500",
     "    LQ- 2500,2550", epson_init, esc_p, esc_x1, esc_si, false},
    {'7', " 7. IBM Graphic printer", "", ibm_init, ibm_graphic_pica, esc_g, si, false},
    {'8', " 8. IBM ProPrinter", "", ibm_init, diconix_pica, diconix_nlq, si, false},
    {'9', " 9. Nec P2200", "", nec_p2200_init, nec_pica, esc_x1, si, false},
    {'A', " A. Nec P5XL", "", nec_p5xl_init, nec_pica, esc_x1, si, false},
    {'B', " B. Okidata 92/93", "", oki_init, oki_pica, oki_nlq, oki_compress, false},
    {'C', " C. Panasonic KX-P1091", "", kx1091_init, esc_p, kx1091_nlq, esc_si, false},
    {'D', " D. Panasonic KX-P1080i", "", kx1080_init, dc2_esc_x0, esc_x1, esc_si, false},
    {'E', " E. Panasonic KX-P1124", "", kx1124_init, dc2_esc_x0, esc_x1, si, false},
    {'F', " F. Tandy DMP 130A     Tandy mode", "", empty, tandy_pica, tandy_nlq, tandy_compress,
     false},
    {'G', " G. Tandy DMP 130A     IBM mode", "", empty, tandy_ibm_pica, diconix_nlq, esc_si, false},
    {'H', " H. Toshiba 321", "", empty, toshiba_pica, toshiba_nlq, toshiba_compress, false},
    {'I', " I. Citizen MSP 20/40/50", "", kx1091_init, citizen_pica, esc_x1, si, false},
    {'J', " J. Laser printers , HP IIP,  Epson Action Laser,  HP 500c ", "", laser_init, laser_pica,
     laser_nlq, laser_compress, true},
}};

// Copies at most Size bytes; the field's bytes after the copied ones keep their old values, so a
// 5-byte init string changes only the first five bytes of a larger field.
template <std::size_t Size>
void copy_code(CodeField<Size>& field, Code code) {
  const std::size_t length = std::min(code.size(), Size);
  std::copy_n(code.begin(), length, field.begin());
}

}  // namespace

std::span<const PrinterEntry> printer_list() {
  return entries;
}

// A linear search comparing the key byte exactly, so 'A' finds the tenth entry while 'a' finds
// nothing.
const PrinterEntry* find_printer(std::uint8_t key) {
  for (const PrinterEntry& entry : entries) {
    if (static_cast<std::uint8_t>(entry.key) == key) return &entry;
  }
  return nullptr;
}

void install_printer_entry(SettingsRecord& settings, const PrinterEntry& entry) {
  copy_code(settings.code_init, entry.init);
  copy_code(settings.code_pica, entry.pica);
  copy_code(settings.code_nlq, entry.nlq);
  copy_code(settings.code_compress, entry.compress);
  // The end code follows the init just written: an init beginning 0x1B 0x40, as in entries 3 and
  // C, gives the end code 0x1B 0x40 and the terminator, while any other init, including entry 1's
  // empty one, leaves the end code empty.
  if (settings.code_init[0] == 0x1B && settings.code_init[1] == 0x40) {
    settings.code_end[0] = 0x1B;
    settings.code_end[1] = 0x40;
    settings.code_end[2] = code_terminator;
  } else {
    settings.code_end[0] = code_terminator;
  }
  // Other entries leave skip_lines and both page lengths as they were.
  if (entry.laser) {
    settings.skip_lines = 0;
    settings.lines_per_page_printed = 59;
    settings.page_length = 59;
  }
}

}  // namespace lorvane::printer
