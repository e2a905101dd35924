// A screen folder reaching sideways into a screen it does not open.
#include "printmenu/print_menu.h"
