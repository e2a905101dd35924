#pragma once
// What the viewer works on: the session and its own state.

#include "session/session.h"
#include "viewer/viewer_state.h"

namespace lorvane::viewer {

struct Context : virtual Session {
  explicit Context(platform::Machine& machine_in) : Session(machine_in) {}
  ViewerState viewer;
};

}  // namespace lorvane::viewer
