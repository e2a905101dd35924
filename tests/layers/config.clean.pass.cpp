// What the settings files may include.
#include <map>
#include <string>

#include "platform/host_files.h"
#include "print/output.h"
#include "text/text_encoding.h"
#include "ui/kit.h"
