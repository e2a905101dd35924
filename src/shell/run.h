#pragma once
// The program from start to end on a machine: start-up, the main loop, exit.

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace lorvane {
struct Program;
}

namespace lorvane::shell {

// Runs the whole program; returns the process exit code. `start_notice`: lines ('\n' between
// them) the machine has to tell the user before anything else, such as a start directory it
// could not use; shown in a box after the title screen. `start_file`: the Linux name of a file
// in the start directory that the bar starts on.
int run_program(platform::Machine& machine, std::string_view start_notice = {},
                const std::string& start_file = {});

// The steps, for the main loop and for tests that start in the middle.
void start_up(Program& program, std::string_view start_notice = {});
void exit_program(Program& program);

}  // namespace lorvane::shell
