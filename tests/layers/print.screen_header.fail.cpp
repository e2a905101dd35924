// The engine reaching up into a screen.
#include "printmenu/print_menu.h"
