#pragma once

namespace lorvane {
struct Program;
}

namespace lorvane::shell {

// The Quit pull-down: quit_answer becomes 'Y', 'N', Esc, or 0 when the user walked on along the
// menu bar (menu_bar_request then names the neighbour).
void quit_prompt(Program& program);

}  // namespace lorvane::shell
