#pragma once
// The viewer: the View pull-down of the menu bar, and paging through a text file on the whole
// screen with a key bar on row 24.

#include <string_view>

namespace lorvane::viewer {

struct Context;

// The View pull-down. menu_bar_request becomes view_now (view the file), quit or print (walked
// left or right), or stays view (cancelled).
void view_menu(Context& p);

// Shows the file under the file list's cursor until the user leaves, then puts the screen, the
// cursor and the pointer back as they were.
void view_file(Context& p);
// The same for a named file (a DOS path).
void view_file(Context& p, std::string_view name);

// Row 24: the labels and the file name.
void draw_view_key_bar(Context& p, std::string_view name);

// The window over the file. next_byte returns the byte at read_pos and advances, or end_of_file
// (at_end then 1); prev_byte steps back and returns the byte, or beginning_of_file.
inline constexpr int end_of_file = -1;
inline constexpr int beginning_of_file = -1;
int next_byte(Context& p);
int prev_byte(Context& p);

// Movements: from read_pos, leaving the new page top in read_pos.
void line_down(Context& p);
void line_up(Context& p);
void page_down(Context& p);
void page_up(Context& p);
void view_home(Context& p);
void view_end(Context& p);

// Draws rows 0-23 from page_top; true when it met the end of the file.
bool draw_page(Context& p);

}  // namespace lorvane::viewer
