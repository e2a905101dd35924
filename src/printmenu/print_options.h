#pragma once
// The print options screen: margins for normal and compressed print, page length and the lines
// skipped at the perforation, and four ON/OFF options of the formatter.

namespace lorvane::printmenu {

struct Context;

void print_options(Context& p);

// Left, then right margin into left_margin and right_margin.
void margins_dialog(Context& p);
// Page length, then the lines to skip; lines_per_page_printed follows.
void page_dialog(Context& p);
void reset_print_options(Context& p);

void toggle_smart_mode(Context& p);
void toggle_linefeed_strip(Context& p);
// Trim leading spaces and delete left margin exclude each other.
void toggle_trim(Context& p);
void toggle_delete_left_margin(Context& p);

}  // namespace lorvane::printmenu
