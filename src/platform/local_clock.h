#pragma once
// The local date and time of day of the host, as DOS answers them.

#include "platform/clock.h"

namespace lorvane::platform {

// The year is held to what DOS can tell (1980-2107).
DosDate local_dos_date();
DosTime local_dos_time();

}  // namespace lorvane::platform
