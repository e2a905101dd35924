#pragma once
// The video adapter detection and the information screen.

#include <cstdint>

#include "ui/kit.h"

namespace lorvane::help {

struct Context;

namespace adapter {
inline constexpr std::uint8_t unknown = 0x00;
inline constexpr std::uint8_t mda = 0x81;
inline constexpr std::uint8_t hgc = 0x82;
inline constexpr std::uint8_t hgc_plus = 0x83;
inline constexpr std::uint8_t incolor = 0x84;
inline constexpr std::uint8_t cga = 0x85;
inline constexpr std::uint8_t ega = 0x86;
inline constexpr std::uint8_t mcga = 0x87;
inline constexpr std::uint8_t vga = 0x88;
}  // namespace adapter

struct InfoState {
  std::uint8_t adapter_code = adapter::unknown;
  std::uint8_t vga_colour_score = 0;
  bool first_run_showing = false;
};

// Classifies the adapter, switches attribute bit 7 to bright backgrounds on EGA and VGA, and
// notes the adapter's digit in the settings record.
void detect_adapter(ui::Kit& kit, InfoState& info);
const char* adapter_name(std::uint8_t adapter_code);
// The information screen; waits for a key or a button unless first_run_showing.
void show_info(Context& program);
// The colour scheme made for VGA colour screens.
void set_vga_colours(SettingsRecord& settings);

}  // namespace lorvane::help
