/*
 * Reads the host's local date and time of day and fits them to the ranges DOS reports.
 */
#include "platform/local_clock.h"

#include <algorithm>
#include <ctime>

namespace lorvane::platform {

DosDate local_dos_date() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return DosDate{std::clamp(local.tm_year + 1900, 1980, 2107), local.tm_mon + 1, local.tm_mday,
                 local.tm_wday};
}

DosTime local_dos_time() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  // A leap second (tm_sec 60) is held to 59, and hundredths come from the nanoseconds, so
  // 999,999,999 gives 99.
  return DosTime{local.tm_hour, local.tm_min, std::min(local.tm_sec, 59),
                 static_cast<int>(now.tv_nsec / 10'000'000)};
}

}  // namespace lorvane::platform
