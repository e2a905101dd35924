#pragma once
// The editor of the twelve box replacement characters and the sample box of the settings screen.

namespace lorvane {
struct Session;
}

namespace lorvane::printer {

// Asks for each slot in turn; Esc keeps what was changed so far.
void edit_box_chars(Session& p);
// The sample box at rows 9-15, column 44, in menu_attr.
void draw_box_sample(Session& p);

}  // namespace lorvane::printer
