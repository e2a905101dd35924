#pragma once
// Running out of memory ends the program or the command with a line that says so, not with an
// abort.

#include <new>
#include <ostream>

namespace lorvane::cli {

inline constexpr int exit_out_of_memory = 1;

// Runs `run` and answers its exit status. Out of memory, whatever `run` held is released first
// (the terminal machine restores the terminal as it goes), so the line reaches a normal
// terminal; writing it asks for no memory.
template <class Run>
int exit_status_of(Run&& run, std::ostream& err) {
  try {
    return run();
  } catch (const std::bad_alloc&) {
    err << "lorvane: out of memory\n" << std::flush;
    return exit_out_of_memory;
  }
}

}  // namespace lorvane::cli
