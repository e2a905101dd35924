// What the engine may include.
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/machine.h"
#include "print/line_formatter.h"
#include "text/utf8_text.h"
#include "ui/settings_record.h"
