#pragma once
// The viewer: the View pull-down of the menu bar, and paging through a text file on the whole
// screen with a key bar on row 24.

#include <string_view>

namespace lorvane {
struct Program;
}

namespace lorvane::viewer {

// The View pull-down. menu_bar_request becomes view_now (view the file), quit or print (walked
// left or right), or stays view (cancelled).
void view_menu(Program& p);

// Shows the file under the file list's cursor until the user leaves, then puts the screen, the
// cursor and the pointer back as they were.
void view_file(Program& p);
// The same for a named file (a DOS path).
void view_file(Program& p, std::string_view name);

// Row 24: the labels and the file name.
void draw_view_key_bar(Program& p, std::string_view name);

// The window over the file. next_byte returns the byte at read_pos and advances, or end_of_file
// (at_end then 1); prev_byte steps back and returns the byte, or beginning_of_file.
inline constexpr int end_of_file = -1;
inline constexpr int beginning_of_file = -1;
int next_byte(Program& p);
int prev_byte(Program& p);

// Movements: from read_pos, leaving the new page top in read_pos.
void line_down(Program& p);
void line_up(Program& p);
void page_down(Program& p);
void page_up(Program& p);
void view_home(Program& p);
void view_end(Program& p);

// Draws rows 0-23 from page_top; true when it met the end of the file.
bool draw_page(Program& p);

}  // namespace lorvane::viewer
