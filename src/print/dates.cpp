/*
 * Fills the shared date and time fields from the clock or a file's DOS stamp, and turns them into
 * fixed-width text, either appended to the output buffer or returned for the screen. Readers and
 * formatters meet only in DateTimeFields, so a formatter shows whatever was read last.
 * read_file_time decodes the stamp kept by the last read_file_date, so that call must come first.
 */
#include "print/dates.h"

#include <string>

namespace lorvane::print {

namespace {

bool valid_month(const DateFields& date) {
  return date.month >= 1 && date.month <= 12;
}

void append_number(std::string& text, std::uint16_t value, int digits, bool keep_zeros) {
  char positions[5];
  const int count = number_positions(value, digits, keep_zeros, positions);
  text.append(positions, static_cast<std::size_t>(count));
}

// Callers check valid_month first, because the month indexes month_names directly. With four year
// digits the text is 4 + 1 + 2 + 1 + 4 + 1 = 13 characters.
std::string date_string(const DateFields& date, int year_digits) {
  std::string text(month_names[date.month]);
  text += ' ';
  append_number(text, date.day, 2, false);
  text += ' ';
  append_number(text, date.year, year_digits, false);
  text += ' ';
  return text;
}

}  // namespace

// Only the date half is written, and the time fields keep their values.
void read_today(platform::DateClock& clock, DateTimeFields& fields) {
  const platform::DosDate today = clock.date();
  fields.date.year = static_cast<std::uint16_t>(today.year);
  fields.date.month = static_cast<std::uint8_t>(today.month);
  fields.date.day = static_cast<std::uint8_t>(today.day);
  fields.date.weekday = static_cast<std::uint8_t>(today.weekday);
}

void read_clock(platform::DateClock& clock, TimeFields& fields) {
  const platform::DosTime now = clock.time_of_day();
  fields.hour = static_cast<std::uint8_t>(now.hour);
  fields.minute = static_cast<std::uint8_t>(now.minute);
  fields.second = static_cast<std::uint8_t>(now.second);
  fields.hundredths = static_cast<std::uint8_t>(now.hundredths);
}

void read_file_date(DateTimeFields& fields, platform::DosStamp stamp) {
  fields.file_stamp = stamp;
  // Example: 0x1A25 gives day 5, month 1 and year 1980 + 13 = 1993.
  fields.date.day = stamp.date & 0x1F;
  fields.date.month = (stamp.date >> 5) & 0x0F;
  fields.date.year = static_cast<std::uint16_t>(1980 + (stamp.date >> 9));
}

void read_file_time(DateTimeFields& fields) {
  // Seconds are not decoded, so time.second keeps its earlier value.
  fields.time.hour = static_cast<std::uint8_t>(fields.file_stamp.time >> 11);
  fields.time.minute = (fields.file_stamp.time >> 5) & 0x3F;
}

int number_positions(std::uint32_t value, int digits, bool keep_zeros, char* out) {
  static constexpr std::uint32_t powers[6] = {1, 10, 100, 1000, 10000, 100000};
  if (digits < 1) return 0;
  if (digits > 5) digits = 5;
  // Example: 123456 in five positions prints 23456, 1993 prints a blank then 1993, and 0 without
  // keep_zeros prints only blanks.
  std::uint32_t rest = value % powers[digits];  // a value too wide loses its top digits
  bool leading = !keep_zeros;
  for (int position = digits - 1; position >= 0; --position) {
    const std::uint32_t digit = rest / powers[position];
    rest %= powers[position];
    if (digit != 0) leading = false;
    *out++ = leading && digit == 0 ? ' ' : static_cast<char>('0' + digit);
  }
  return digits;
}

void emit_number(OutputBuffer& out, std::uint16_t value, int digits, bool keep_zeros) {
  char positions[5];
  const int count = number_positions(value, digits, keep_zeros, positions);
  out.emit({reinterpret_cast<const std::uint8_t*>(positions), static_cast<std::size_t>(count)});
}

void emit_date(OutputBuffer& out, const DateFields& date) {
  const std::string text = valid_month(date) ? date_string(date, 4) : "BOGUS DATE   ";
  out.emit({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void emit_time(OutputBuffer& out, const TimeFields& time) {
  const std::string text = time_text(time);
  out.emit({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

std::string date_text(const DateFields& date) {
  return valid_month(date) ? date_string(date, 5) : "BOGUS DATE!";
}

std::string time_text(const TimeFields& time) {
  const bool pm = time.hour >= 12;
  // Example: hour 0 shows as 12 AM, 12 as 12 PM and 13 as 1 PM.
  int hour = time.hour > 12 ? time.hour - 12 : time.hour;
  if (hour == 0) hour = 12;
  std::string text = " ";
  append_number(text, static_cast<std::uint16_t>(hour), 2, false);
  text += ':';
  // Minutes keep their leading zero, so 5 minutes reads 05.
  append_number(text, time.minute, 2, true);
  text += pm ? " PM" : " AM";
  return text;
}

}  // namespace lorvane::print
