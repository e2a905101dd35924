// A screen folder reaching up into the shell's program object.
#include "shell/program.h"
