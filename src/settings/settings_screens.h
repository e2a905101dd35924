#pragma once
// The settings menu below "Set" on the menu bar, the default-settings screen, the mouse pointer
// setup and the date given to copied files.

#include <cstdint>

namespace lorvane::settings {

struct Context;

struct SettingsState {
  // Where the pointer stood when the settings screen was last left (driver units).
  std::uint16_t pointer_x = 40 * 8;
  std::uint16_t pointer_y = 12 * 8;
};

// Runs the menu until it closes; leaves menu_bar_request 6 (walk to Dir), 8 (walk to Help) or 7
// (closed) and refresh_request set when the colours changed and the screen is to be rebuilt.
void settings_menu(Context& p);
void settings_screen(Context& p);
void mouse_pointer_setup(Context& p);
// Flips new_copy_date; switching it on asks for a key under a caution, and N or the right
// button takes it back.
void toggle_new_copy_date(Context& p);

}  // namespace lorvane::settings
