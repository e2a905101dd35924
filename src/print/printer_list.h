#pragma once
// The built-in list of printer models and what installing one of them does to the settings.

#include <cstdint>
#include <span>
#include <string_view>

#include "ui/settings_record.h"

namespace lorvane::printer {

struct PrinterEntry {
  char key;                      // '1'-'9', 'A'-'J'
  std::string_view menu_line;    // code page 437 text of the list
  std::string_view second_line;  // the continuation of a long entry, else empty
  // Each string ends with its 0xFF.
  std::span<const std::uint8_t> init;
  std::span<const std::uint8_t> pica;
  std::span<const std::uint8_t> nlq;
  std::span<const std::uint8_t> compress;
  bool laser;  // also sets the page to 59 printed lines with no skip
};

// The nineteen entries in list order.
std::span<const PrinterEntry> printer_list();
// The entry for an (upper-case) key, or null when the key names none.
const PrinterEntry* find_printer(std::uint8_t key);

// Copies the entry's strings into the record, each up to and including its 0xFF (the bytes of
// the field behind it stay), derives the end code from the new init code and, for the laser
// entry, sets the page. The caller records the key in `installed_printer`.
void install_printer_entry(SettingsRecord& settings, const PrinterEntry& entry);

}  // namespace lorvane::printer
