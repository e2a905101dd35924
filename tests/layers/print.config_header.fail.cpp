// The engine reaching up into the settings files: it is handed its choices instead.
#include "config/text_settings.h"
