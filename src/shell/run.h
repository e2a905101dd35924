#pragma once
// The program from start to end on a machine: start-up, the main loop, exit.

#include "platform/machine.h"

namespace lorvane {
struct Program;
}

namespace lorvane::shell {

// Runs the whole program; returns the process exit code.
int run_program(platform::Machine& machine);

// The steps, for the main loop and for tests that start in the middle.
void start_up(Program& program);
void exit_program(Program& program);

}  // namespace lorvane::shell
