#pragma once
// A print server slow to answer: after a second the screen says that it is waited for, counting
// the seconds, and Esc gives the wait up (the call then fails as one the server did not answer).

namespace lorvane {}  // namespace lorvane

namespace lorvane::printmenu {

struct Context;

// Shows the program's waits on a print server from now on (for the whole run).
void show_print_server_waits(Context& p);

}  // namespace lorvane::printmenu
