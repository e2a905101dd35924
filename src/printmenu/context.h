#pragma once
// What the print menu, its options, the output device and the print job's screens work on: the
// file list's screen and their own state.

#include "browser/context.h"
#include "printmenu/print_menu.h"

namespace lorvane::printmenu {

struct Context : virtual browser::Context {
  explicit Context(platform::Machine& machine_in)
      : Session(machine_in), browser::Context(machine_in) {}
  PrintMenuState print_menu;
};

}  // namespace lorvane::printmenu
