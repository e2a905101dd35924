#pragma once
// Numbers, dates and times written on the screen at the cursor.

#include <cstdint>

#include "print/dates.h"
#include "ui/kit.h"

namespace lorvane::browser {

// The value in `digits` positions (1-5) from the cursor in text_attr, moving the cursor on.
void put_number(ui::Kit& kit, std::uint16_t value, int digits, bool keep_zeros);
// A count from the cursor, leading zeros blank: in `digits` positions while it fits them, else
// in as many as it has, up to `most` (one with more shows as that many nines, never wrapped).
// Answers the positions written.
int put_count(ui::Kit& kit, std::uint64_t value, int digits, int most);
void show_date(ui::Kit& kit, const print::DateFields& date);
void show_time(ui::Kit& kit, const print::TimeFields& time);

}  // namespace lorvane::browser
