#pragma once
// What the file screen, the file list and the drive and directory menus work on: the session and
// their own state.

#include "browser/drive_dir.h"
#include "browser/file_screen.h"
#include "session/session.h"

namespace lorvane::browser {

struct Context : virtual Session {
  explicit Context(platform::Machine& machine_in) : Session(machine_in) {}
  FileScreenState file_screen_state;
  DriveState drives;
};

}  // namespace lorvane::browser
