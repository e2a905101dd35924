#pragma once
// Dates, times and decimal numbers as the program prints and shows them: four-character month
// names, a 12-hour clock, numbers in fixed positions with leading zeros as blanks.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "print/output_buffer.h"

namespace lorvane::print {

struct DateFields {
  std::uint16_t year = 1980;
  std::uint8_t month = 1;  // 1-12 when valid
  std::uint8_t day = 1;
  std::uint8_t weekday = 0;  // 0 = Sunday
};

struct TimeFields {
  std::uint8_t hour = 0;  // 0-23
  std::uint8_t minute = 0;
  std::uint8_t second = 0;
  std::uint8_t hundredths = 0;
};

// The shared date and time fields: each reader overwrites them and each formatter uses what was
// read last. `file_stamp` keeps the raw words of the last file date read.
struct DateTimeFields {
  DateFields date;
  TimeFields time;
  platform::DosStamp file_stamp;
};

// Month names, entry 0 empty; every name is four characters.
inline constexpr std::string_view month_names[13] = {"",     "Jan.", "Feb.", "Mar.", "Apr.",
                                                     "May ", "June", "July", "Aug.", "Sep.",
                                                     "Oct.", "Nov.", "Dec."};

void read_today(platform::DateClock& clock, DateTimeFields& fields);
void read_clock(platform::DateClock& clock, TimeFields& fields);
// Keeps the stamp of the file (as DOS gave it for the open input handle) and decodes its date:
// day bits 0-4, month bits 5-8, year 1980 + bits 9-15.
void read_file_date(DateTimeFields& fields, platform::DosStamp stamp);
// Decodes the time word of the kept stamp: hour bits 11-15, minute bits 5-10.
void read_file_time(DateTimeFields& fields);

// The value in `digits` positions (1-5), highest first; zeros before the first non-zero digit
// are blanks unless `keep_zeros`. Positions beyond `digits` are dropped. Returns the count.
int number_positions(std::uint32_t value, int digits, bool keep_zeros, char* out);

void emit_number(OutputBuffer& out, std::uint16_t value, int digits, bool keep_zeros);

// "Jan.  5 1993 " (13 characters), or "BOGUS DATE   " for a month outside 1-12.
void emit_date(OutputBuffer& out, const DateFields& date);
// " 9:05 AM" with a leading blank (9 characters).
void emit_time(OutputBuffer& out, const TimeFields& time);

// The same texts for the screen: the year takes five positions there, and a bad month reads
// "BOGUS DATE!".
std::string date_text(const DateFields& date);
std::string time_text(const TimeFields& time);

}  // namespace lorvane::print
