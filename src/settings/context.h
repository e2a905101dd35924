#pragma once
// What the Set menu and its screens work on: the print menu's and the help screens' records,
// whose screens it opens, and its own state.

#include "help/context.h"
#include "printmenu/context.h"
#include "settings/settings_screens.h"

namespace lorvane::settings {

struct Context : virtual printmenu::Context, virtual help::Context {
  explicit Context(platform::Machine& machine_in)
      : Session(machine_in),
        browser::Context(machine_in),
        printmenu::Context(machine_in),
        help::Context(machine_in) {}
  SettingsState settings_screens;
};

}  // namespace lorvane::settings
