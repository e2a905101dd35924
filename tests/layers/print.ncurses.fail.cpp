// The engine drawing on the terminal itself.
#include <ncurses.h>
