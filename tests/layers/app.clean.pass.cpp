// What the screens, the shell and the command line may include.
#include <chrono>
#include <memory>

#include "cli/command_line.h"
#include "platform/cups/cups_devices.h"
#include "print/line_formatter.h"
#include "printmenu/print_menu.h"
