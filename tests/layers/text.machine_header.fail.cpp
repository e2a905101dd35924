// The text code reaching up into the machine.
#include "platform/clock.h"
