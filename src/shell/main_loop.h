#pragma once

#include <cstdint>

#include "browser/file_screen.h"

namespace lorvane {
struct Program;
}

namespace lorvane::shell {

// The pull-down menus of the menu bar, left to right.
enum class Menu : std::uint8_t { none, view, print, file, drive, dir, set, help, quit };

// The neighbour that a menu's menu_bar_request opens, read in the context of the menu just
// closed; Menu::none when the request names none of its neighbours.
Menu neighbour_menu(Menu closed, std::uint8_t request);

// Opens for the file screen the screen its key asked for.
void open_from_file_screen(Program& program, browser::Open what);

// Rebuilds the file screen and runs the command wait until the user quits.
void main_loop(Program& program);

}  // namespace lorvane::shell
