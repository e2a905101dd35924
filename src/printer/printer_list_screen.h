#pragma once
// The list of printer models from which a set of control strings is installed with one key.

namespace lorvane {
struct Session;
}

namespace lorvane::printer {

// Shows the list and installs the entry whose key is pressed; Esc leaves it without a change.
void install_printer(Session& p);

}  // namespace lorvane::printer
