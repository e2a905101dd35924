#pragma once
// The print menu below "Print" on the menu bar, and the toggles of print settings that the
// menu shares with the settings screen and the file screen.

#include <cstdint>

#include "browser/file_list.h"
#include "printmenu/inspect.h"

namespace lorvane::printmenu {

struct Context;

namespace menu_choice {
inline constexpr std::uint8_t abort = 0;
inline constexpr std::uint8_t print = 1;
inline constexpr std::uint8_t redirect = 3;
}  // namespace menu_choice

struct PrintMenuState {
  std::uint8_t print_menu_choice = menu_choice::abort;
  int selected = 1;              // the item under the bar, 0-8
  print::Inspection inspection;  // the last file inspection
  bool inspect_quiet = false;    // the print job inspects before printing, without waiting
};

// Runs the menu until it closes; leaves print_menu_choice and menu_bar_request for the main
// loop (1 print, 3 redirect; 0 with menu_bar_request 1 or 3 walks to View or File).
void print_menu(Context& p);

// Each flips its setting and repaints what shows it.
void toggle_pica(Context& p);
void toggle_nlq(Context& p);
void toggle_compress(Context& p);
void toggle_special(Context& p);
void toggle_header(Context& p);
void toggle_single_sheet(Context& p);
void toggle_redirect_codes(Context& p);
void toggle_snow(Context& p);

void show_form_feed_sent(Context& p);
// The margins at the left end of the menu bar (the compressed pair while compress_on).
void show_bar_margins(Context& p);

}  // namespace lorvane::printmenu
