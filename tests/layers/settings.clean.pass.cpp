// The Set menu opens the print menu's, the printer table's and the help folder's screens.
#include "help/colour_setup.h"
#include "printer/code_editor.h"
#include "printmenu/output_device.h"
#include "settings/context.h"
