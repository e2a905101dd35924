#pragma once

namespace lorvane {
struct Program;
}

namespace lorvane::shell {

// The title screen; waits for a key or a mouse button when title_pause is 1.
void title_screen(Program& program);

}  // namespace lorvane::shell
