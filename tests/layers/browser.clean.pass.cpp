// What the file screen may include: its own folder and everything below the screens.
#include "browser/context.h"
#include "config/text_settings.h"
#include "model/file_list_model.h"
#include "print/dates.h"
