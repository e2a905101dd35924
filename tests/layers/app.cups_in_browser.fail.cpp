// A screen talking to CUPS itself.
#include <cups/cups.h>
