#pragma once
// The box printed at the top of each printed file: its name, today's date and time, and the
// file's own date and time.

#include <string_view>

#include "print/dates.h"
#include "print/job_state.h"
#include "print/output_buffer.h"
#include "ui/settings_record.h"

namespace lorvane::print {

inline constexpr int header_lines = 6;

// How the header shows a file's name: a DOS name upper-cased and cut after 55 characters, as
// the screen's print always did; a Linux name as it is (each character code page 437 lacks as
// "?"), a long one as "..." and its last 52 columns, so the file's own name stays.
enum class HeaderName : std::uint8_t { dos, host };

// Appends the six header lines (78 columns each, CR LF ends, then an empty line). `name` is the
// current file name (read up to a zero byte); `fields` holds the date and time read at the start
// of the file and receives the file's date and time from `file_stamp`. With `box_mode` 1 every
// byte goes through the box translation. For character output the code page 437 bytes become
// their characters in UTF-8.
void print_header(OutputBuffer& out, const SettingsRecord& settings, std::string_view name,
                  DateTimeFields& fields, platform::DosStamp file_stamp,
                  OutputKind kind = OutputKind::raw, HeaderName form = HeaderName::dos);

}  // namespace lorvane::print
