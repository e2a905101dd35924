// The machine reaching up into the kit.
#include "ui/screen.h"
