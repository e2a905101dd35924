#pragma once
// The program object: the session with every screen folder's context over it, one instance per
// run. The shell hands each screen this object as the context of that screen's folder, which
// holds only the records the folder works on.

#include <cstdint>
#include <string>

#include "fileops/context.h"
#include "settings/context.h"
#include "viewer/context.h"

namespace lorvane {

namespace shell {

struct ShellState {
  std::uint16_t saved_keyboard_flags = 0;
  std::uint8_t quit_answer = 0;
  // Where the pointer goes back to before each command wait.
  std::uint16_t restore_mouse_x = 104;
  std::uint16_t restore_mouse_y = 40;
  // The file named on the command line: the first rebuild puts the bar on it.
  std::string start_file;
};

}  // namespace shell

struct Program final : fileops::Context, settings::Context, viewer::Context {
  explicit Program(platform::Machine& machine_in)
      : Session(machine_in),
        browser::Context(machine_in),
        printmenu::Context(machine_in),
        help::Context(machine_in),
        fileops::Context(machine_in),
        settings::Context(machine_in),
        viewer::Context(machine_in) {}

  shell::ShellState shell;
};

}  // namespace lorvane
