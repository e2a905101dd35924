// The engine drawing a PDF itself.
#include <cairo.h>
