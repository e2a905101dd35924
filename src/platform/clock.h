#pragma once
// Date and time of day as DOS reports them, and the packed DOS date and time words.

#include <cstdint>
#include <ctime>

namespace lorvane::platform {

struct DosDate {
  int year = 1980;  // 1980-2107
  int month = 1;    // 1-12
  int day = 1;      // 1-31
  int weekday = 2;  // 0 = Sunday
};

struct DosTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

// Packed as DOS stores them: date = (year - 1980) << 9 | month << 5 | day,
// time = hour << 11 | minute << 5 | second / 2.
std::uint16_t pack_dos_date(const DosDate& date);
std::uint16_t pack_dos_time(const DosTime& time);
DosDate unpack_dos_date(std::uint16_t word);
DosTime unpack_dos_time(std::uint16_t word);

// A time_t in local time as DOS words, clamped to 1980-01-01 00:00:00 .. 2107-12-31 23:59:58.
struct DosStamp {
  std::uint16_t date = 0x21;  // 1980-01-01
  std::uint16_t time = 0;
};
DosStamp dos_stamp_from_time(std::time_t when);
std::time_t time_from_dos_stamp(DosStamp stamp);

// Today's date and the time of day, as the machine keeps them.
class DateClock {
 public:
  virtual ~DateClock() = default;
  virtual DosDate date() = 0;
  virtual DosTime time_of_day() = 0;
};

}  // namespace lorvane::platform
