/*
 * Converts between DOS packed date and time words, the DosDate and DosTime fields, and local
 * time_t, with weekdays worked out by mktime and stamps clamped to the DOS range.
 */
#include "platform/clock.h"

namespace lorvane::platform {

std::uint16_t pack_dos_date(const DosDate& date) {
  // The year takes seven bits above the month and day; 2024-03-15 packs as 44 << 9 | 3 << 5 | 15 =
  // 22639.
  return static_cast<std::uint16_t>((date.year - 1980) << 9 | date.month << 5 | date.day);
}

std::uint16_t pack_dos_time(const DosTime& time) {
  // Seconds are stored halved, so 13:45:31 packs as 15 and unpacks as 13:45:30.
  return static_cast<std::uint16_t>(time.hour << 11 | time.minute << 5 | time.second / 2);
}

DosDate unpack_dos_date(std::uint16_t word) {
  DosDate date;
  date.year = 1980 + (word >> 9);
  date.month = (word >> 5) & 0x0F;
  date.day = word & 0x1F;
  // The weekday comes from mktime at noon with DST left for it to decide; when mktime fails, the
  // default weekday stays.
  std::tm parts{};
  parts.tm_year = date.year - 1900;
  parts.tm_mon = date.month - 1;
  parts.tm_mday = date.day;
  parts.tm_hour = 12;
  parts.tm_isdst = -1;
  if (std::mktime(&parts) != static_cast<std::time_t>(-1)) date.weekday = parts.tm_wday;
  return date;
}

DosTime unpack_dos_time(std::uint16_t word) {
  return DosTime{word >> 11, (word >> 5) & 0x3F, (word & 0x1F) * 2, 0};
}

DosStamp dos_stamp_from_time(std::time_t when) {
  std::tm parts{};
  if (localtime_r(&when, &parts) == nullptr) return {};
  const int year = parts.tm_year + 1900;
  // Times before 1980 give the default stamp, 1980-01-01 00:00:00.
  if (year < 1980) return {};
  if (year > 2107) return {pack_dos_date({2107, 12, 31, 0}), pack_dos_time({23, 59, 58, 0})};
  return {pack_dos_date({year, parts.tm_mon + 1, parts.tm_mday, parts.tm_wday}),
          pack_dos_time({parts.tm_hour, parts.tm_min, parts.tm_sec, 0})};
}

std::time_t time_from_dos_stamp(DosStamp stamp) {
  const DosDate date = unpack_dos_date(stamp.date);
  const DosTime time = unpack_dos_time(stamp.time);
  std::tm parts{};
  parts.tm_year = date.year - 1900;
  parts.tm_mon = date.month - 1;
  parts.tm_mday = date.day;
  parts.tm_hour = time.hour;
  parts.tm_min = time.minute;
  parts.tm_sec = time.second;
  parts.tm_isdst = -1;
  return std::mktime(&parts);
}

}  // namespace lorvane::platform
