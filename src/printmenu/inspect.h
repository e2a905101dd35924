#pragma once
// The file inspection's box: the results for the file under the cursor, or for the print job's
// file just before it is printed.

#include <string>

#include "print/inspection.h"

namespace lorvane::printmenu {

struct Context;

// The box with the results for the file under the file-list cursor. The results go to the print
// menu state.
void inspect_file(Context& p);
// The same for the file of that DOS name; the box is not waited on when `inspect_quiet` is set.
void inspect_named(Context& p, const std::string& name);

// The box for an inspection already made (null: the file could not be read, no box), waited on
// unless `inspect_quiet` is set.
void show_inspection(Context& p, const std::string& name, const print::Inspection* result);

}  // namespace lorvane::printmenu
