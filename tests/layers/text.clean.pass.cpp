// What the text code may include.
#include <string>

#include "text/cp437.h"
#include "text/text_encoding.h"
#include "text/utf8_text.h"
