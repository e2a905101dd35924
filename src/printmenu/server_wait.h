#pragma once
// A print server slow to answer: after a second the screen says that it is waited for, counting
// the seconds, and Esc gives the wait up (the call then fails as one the server did not answer).

namespace lorvane {
struct Program;
}  // namespace lorvane

namespace lorvane::printmenu {

// Shows the program's waits on a print server from now on (for the whole run).
void show_print_server_waits(Program& p);

}  // namespace lorvane::printmenu
