// What the machine may include.
#include <cups/cups.h>
#include <dirent.h>
#include <ncursesw/curses.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/machine.h"
#include "text/cp437.h"
