#pragma once
// The screen on which the printer control strings are typed in decimal.

#include <cstdint>
#include <span>
#include <string_view>

namespace lorvane {
struct Session;
}

namespace lorvane::printer {

// Shows the seven strings and edits the one whose letter is pressed, until Esc.
void code_editor(Session& p);
// Asks for the codes of one string in a window whose top row is `top`; the string's line on the
// code editor is the row above it.
void edit_code_string(Session& p, std::span<std::uint8_t> field, std::string_view label, int top);

}  // namespace lorvane::printer
