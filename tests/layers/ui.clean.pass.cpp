// What the kit may include.
#include <memory>
#include <string>

#include "platform/machine.h"
#include "text/text_encoding.h"
#include "ui/screen.h"
