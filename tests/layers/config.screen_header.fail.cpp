// The settings files reaching up into a screen.
#include "viewer/viewer.h"
