#pragma once
// The Help pull-down, the three key screens and the main help page.

#include <cstdint>
#include <functional>

namespace lorvane::help {

struct Context;

enum class KeyScreen : std::uint8_t { alt_keys = 0, ctrl_keys = 2, mouse_keys = 3 };

// Screens of other parts of the program that the main help page opens by function key, and the
// margin display it redraws on the menu bar once it has closed (F2 may have changed the
// margins). An empty entry does nothing.
struct HelpPageLinks {
  using Screen = std::function<void()>;
  Screen print_options = nullptr;   // F2
  Screen printer_list = nullptr;    // F4
  Screen make_directory = nullptr;  // F5
  Screen redraw_margins = nullptr;
};

struct HelpState {
  HelpPageLinks links;
};

// The Help menu under the menu bar's Help label. Stays open across the pages it shows until Esc,
// Q, its last item or the right button (menu_bar_request 8), Left (7) or Right (9).
void help_menu(Context& program);
// One key screen until a key or a mouse button.
void show_key_screen(Context& program, KeyScreen screen);
// The main help page: the program's keys, colour samples and a column of function keys that
// open their screens; closes on any other key, a mouse button, or after F10's mouse help.
void show_help_page(Context& program);

}  // namespace lorvane::help
