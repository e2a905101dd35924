#pragma once
// What the File menu and the entry operations work on: the file list's screen and their own
// state.

#include "browser/context.h"
#include "fileops/file_ops.h"

namespace lorvane::fileops {

struct Context : virtual browser::Context {
  explicit Context(platform::Machine& machine_in)
      : Session(machine_in), browser::Context(machine_in) {}
  FileOpsState file_ops;
};

}  // namespace lorvane::fileops
