#pragma once
// The print options screen: margins for normal and compressed print, page length and the lines
// skipped at the perforation, and four ON/OFF options of the formatter.

namespace lorvane {
struct Program;
}

namespace lorvane::printmenu {

void print_options(Program& p);

// Left, then right margin into left_margin and right_margin.
void margins_dialog(Program& p);
// Page length, then the lines to skip; lines_per_page_printed follows.
void page_dialog(Program& p);
void reset_print_options(Program& p);

void toggle_smart_mode(Program& p);
void toggle_linefeed_strip(Program& p);
// Trim leading spaces and delete left margin exclude each other.
void toggle_trim(Program& p);
void toggle_delete_left_margin(Program& p);

}  // namespace lorvane::printmenu
