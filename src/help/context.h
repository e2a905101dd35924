#pragma once
// What the help screens, the colour setup and the information screen work on: the session and
// their own state.

#include "help/colour_setup.h"
#include "help/help_screens.h"
#include "help/info_screen.h"
#include "session/session.h"

namespace lorvane::help {

struct Context : virtual Session {
  explicit Context(platform::Machine& machine_in) : Session(machine_in) {}
  InfoState info;
  HelpState help_screens;
  ColourState colours;
};

}  // namespace lorvane::help
