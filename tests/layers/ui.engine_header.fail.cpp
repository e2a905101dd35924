// The kit reaching up into the engine.
#include "print/print_job.h"
