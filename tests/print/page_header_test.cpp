/*
 * Tests the boxed page header printed above each file, with the date, time and number helpers it
 * is built from. Two helpers pack DOS date and time words and capture an emitter's bytes as a
 * string. The tests then check the printed and on-screen forms of dates, times and fixed-width
 * numbers, and reading dates from the test machine and from file stamps. Finally they split the
 * raw header at each CRLF to check its six lines, the column of each box edge, bogus dates, cut
 * names, host names and the plain-character box.
 */
#include "print/page_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/screen_numbers.h"
#include "platform/test_machine/test_machine.h"
#include "ui/kit.h"

namespace lorvane::print {
namespace {

// Packs the fields into DOS layout with seconds left at zero. The date word holds the year minus
// 1980 in bits 9 to 15, the month in bits 5 to 8 and the day in bits 0 to 4. For 2045-12-31 that
// is (65<<9)|(12<<5)|31 = 33695.
platform::DosStamp stamp(int year, int month, int day, int hour, int minute) {
  return {static_cast<std::uint16_t>((year - 1980) << 9 | month << 5 | day),
          static_cast<std::uint16_t>(hour << 11 | minute << 5)};
}

// Runs the emitter into a fresh OutputBuffer and returns its bytes, so the output can be compared
// with string literals.
std::string emitted(const std::function<void(OutputBuffer&)>& emit) {
  OutputBuffer out;
  emit(out);
  return {reinterpret_cast<const char*>(out.data()), out.size()};
}

TEST(Dates, PrintedDatesAndTimes) {
  struct DateCase {
    DateFields date;
    const char* printed;
    const char* shown;
  };
  // The printed date is 13 characters with one space before the year, and the shown date has two
  // spaces there. Months 0, 13 and 15 lie outside 1 to 12, so each gives the bogus text in both
  // forms.
  const DateCase dates[] = {
      {{1993, 1, 5, 2}, "Jan.  5 1993 ", "Jan.  5  1993 "},
      {{2045, 5, 31, 0}, "May  31 2045 ", "May  31  2045 "},
      {{1993, 0, 5, 0}, "BOGUS DATE   ", "BOGUS DATE!"},
      {{1993, 13, 5, 0}, "BOGUS DATE   ", "BOGUS DATE!"},
      {{1993, 15, 5, 0}, "BOGUS DATE   ", "BOGUS DATE!"},
  };
  for (const DateCase& c : dates) {
    EXPECT_EQ(emitted([&](OutputBuffer& out) { emit_date(out, c.date); }), c.printed);
    EXPECT_EQ(date_text(c.date), c.shown);
  }
  struct TimeCase {
    int hour;
    int minute;
    const char* text;
  };
  // Hour 0 reads as 12 AM and hour 12 as 12 PM, and hours past 12 drop twelve. The hour is
  // right-aligned in two places after a leading space, so every time is nine characters.
  const TimeCase times[] = {{0, 0, " 12:00 AM"},  {12, 0, " 12:00 PM"}, {23, 59, " 11:59 PM"},
                            {10, 7, " 10:07 AM"}, {9, 5, "  9:05 AM"},  {13, 30, "  1:30 PM"}};
  for (const TimeCase& c : times) {
    const TimeFields time{static_cast<std::uint8_t>(c.hour), static_cast<std::uint8_t>(c.minute)};
    EXPECT_EQ(emitted([&](OutputBuffer& out) { emit_time(out, time); }), c.text);
  }
}

TEST(Dates, TodayAndTheClockComeFromTheMachine) {
  platform::TestMachineOptions options;
  options.date = {2045, 7, 4, 2};
  options.time = {13, 7, 30, 50};
  platform::TestMachine machine(options);
  DateTimeFields fields;
  read_today(machine, fields);
  read_clock(machine, fields.time);
  EXPECT_EQ(date_text(fields.date), "July  4  2045 ");
  EXPECT_EQ(time_text(fields.time), "  1:07 PM");
  EXPECT_EQ(fields.date.weekday, 2);
  EXPECT_EQ(fields.time.second, 30);
}

TEST(Dates, FileStampsDecodeAllYearBits) {
  DateTimeFields fields;
  // The year 2045 is offset 65, binary 1000001, so it sets bit 15 of the date word, the top year
  // bit.
  read_file_date(fields, stamp(2045, 12, 31, 23, 59));
  read_file_time(fields);
  EXPECT_EQ(fields.date.year, 2045);
  EXPECT_EQ(fields.date.month, 12);
  EXPECT_EQ(fields.date.day, 31);
  EXPECT_EQ(fields.time.hour, 23);
  EXPECT_EQ(fields.time.minute, 59);
  // file_stamp keeps the raw date word, which is compared with a stamp whose time is zero because
  // only the date word is checked.
  EXPECT_EQ(fields.file_stamp.date, stamp(2045, 12, 31, 0, 0).date);
}

TEST(Dates, NumbersInFixedPositions) {
  struct NumberCase {
    std::uint16_t value;
    int digits;
    bool keep_zeros;
    const char* text;
  };
  // With keep_zeros false a zero prints as blanks only, and with it true every place shows a
  // digit. A value wider than its field keeps only its last digits, so 123 in two places gives
  // "23".
  const NumberCase cases[] = {{42, 5, false, "   42"},    {0, 5, false, "     "},
                              {0, 2, true, "00"},         {7, 2, true, "07"},
                              {65535, 5, false, "65535"}, {1993, 4, false, "1993"},
                              {100, 3, false, "100"},     {123, 2, false, "23"}};
  for (const NumberCase& c : cases) {
    EXPECT_EQ(
        emitted([&](OutputBuffer& out) { emit_number(out, c.value, c.digits, c.keep_zeros); }),
        c.text);
  }
  platform::TestMachine machine;
  SettingsRecord settings = SettingsRecord::defaults();
  ui::Kit kit{machine, settings};
  kit.screen.cursor_row = 3;
  kit.screen.cursor_col = 10;
  kit.screen.text_attr = 0x1E;
  // Each call writes at the cursor and moves it on: 5 + 14 + 9 = 28 columns, so the cursor ends at
  // 10 + 28 = 38.
  browser::put_number(kit, 42, 5, false);
  browser::show_date(kit, {1993, 1, 5, 2});
  browser::show_time(kit, {9, 5});
  EXPECT_EQ(machine.text(3, 10, 28), "   42Jan.  5  1993   9:05 AM");
  EXPECT_EQ(machine.attr(3, 14), 0x1E);
  EXPECT_EQ(kit.screen.cursor_col, 38);
}

struct Header {
  std::vector<std::string> lines;
  std::string raw;
};

Header header(const SettingsRecord& settings, std::string_view name, platform::DosStamp file,
              HeaderName form = HeaderName::dos) {
  DateTimeFields fields;
  fields.date = {1993, 1, 5, 2};
  fields.time = {9, 5};
  OutputBuffer out;
  print_header(out, settings, name, fields, file, OutputKind::raw, form);
  Header result{{}, {reinterpret_cast<const char*>(out.data()), out.size()}};
  // A final CRLF adds no entry, so the empty sixth line means the header ends with a blank line.
  for (std::size_t from = 0; from < result.raw.size();) {
    const std::size_t end = result.raw.find("\r\n", from);
    result.lines.push_back(result.raw.substr(from, end - from));
    from = end + 2;
  }
  return result;
}

std::vector<std::size_t> positions(const std::string& line, char ch) {
  std::vector<std::size_t> found;
  for (std::size_t at = 0; at < line.size(); ++at) {
    if (line[at] == ch) found.push_back(at);
  }
  return found;
}

TEST(PageHeader, SixLinesSeventyEightWide) {
  // Sixteen bytes, with a control byte and a NUL inside them. The header shows README.TXT: the
  // control byte is dropped, the name is upper-cased and nothing after the NUL appears.
  const Header h = header(SettingsRecord::defaults(), std::string_view("read\x01me.txt\0junk", 16),
                          stamp(1992, 12, 24, 23, 59));
  ASSERT_EQ(h.lines.size(), 6u);
  for (int line = 0; line < 5; ++line) EXPECT_EQ(h.lines[line].size(), 78u) << line;
  EXPECT_EQ(h.lines[5], "");
  EXPECT_EQ(h.lines[0],
            "\xDA" + std::string(15, '\xC4') + "\xC2" + std::string(60, '\xC4') + "\xBF");
  EXPECT_EQ(h.lines[1], "\xB3 Filename:     \xB3 README.TXT" + std::string(49, ' ') + "\xB3");
  EXPECT_EQ(h.lines[2], "\xC3" + std::string(15, '\xC4') + "\xC5" + std::string(25, '\xC4') +
                            "\xC2" + std::string(10, '\xC4') + "\xC2" + std::string(23, '\xC4') +
                            "\xB4");
  EXPECT_EQ(h.lines[3],
            "\xB3 Current date: \xB3 Jan.  5 1993   9:05 AM  \xB3"
            "File Date:\xB3 Dec. 24 1992  11:59 PM\xB3");
  // The name line has edges at 0, 16 and 77. The date line adds 42 and 53, and the tees of the
  // bottom line fall under those same three inner edges.
  EXPECT_EQ(positions(h.lines[1], '\xB3'), (std::vector<std::size_t>{0, 16, 77}));
  EXPECT_EQ(positions(h.lines[3], '\xB3'), (std::vector<std::size_t>{0, 16, 42, 53, 77}));
  EXPECT_EQ(positions(h.lines[4], '\xC1'), (std::vector<std::size_t>{16, 42, 53}));
}

TEST(PageHeader, BogusFileDateKeepsTheBoxAligned) {
  const Header h = header(SettingsRecord::defaults(), "A", stamp(1993, 13, 1, 8, 0));
  EXPECT_EQ(h.lines[3].size(), 78u);
  // Month 13 gives the bogus text, padded so the time and the closing edge keep their columns.
  EXPECT_NE(h.lines[3].find("\xB3 BOGUS DATE     8:00 AM\xB3"), std::string::npos);
}

TEST(PageHeader, LongNamesAreCutAt55Characters) {
  const Header h = header(SettingsRecord::defaults(), std::string(70, 'n'), {});
  // The field runs from column 18 for 59 places: 55 letters, then four blanks.
  EXPECT_EQ(h.lines[1].substr(18, 59), std::string(55, 'N') + "    ");
}

// A Linux name is shown as it is: its case kept, its characters in code page 437 ("?" for one it
// lacks or a byte that is no UTF-8), and a long path keeps its end, the file's own name.
TEST(PageHeader, LinuxNamesAreShownAsTheyAre) {
  const std::string deep = "/srv/notes/" + std::string(60, 'd') + "/Report 2026.txt";
  struct Case {
    std::string name;
    std::string shown;
  };
  // The e acute becomes byte 0x82 of code page 437, and the tab is removed. The deep path is
  // shortened to "..." plus its last 52 characters, 55 in all.
  const Case cases[] = {
      {"/srv/notes/todo.txt", "/srv/notes/todo.txt"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xFF.txt", "caf\x82 ? ?.txt"},
      {"tab\there", "tabhere"},
      {deep, "..." + deep.substr(deep.size() - 52)},
      {std::string(55, 'n'), std::string(55, 'n')},
  };
  for (const Case& c : cases) {
    const Header h = header(SettingsRecord::defaults(), c.name, {}, HeaderName::host);
    EXPECT_EQ(h.lines[1].substr(18, 59), c.shown + std::string(59 - c.shown.size(), ' ')) << c.name;
    EXPECT_EQ(h.lines[1].size(), 78u) << c.name;
  }
  EXPECT_NE(header(SettingsRecord::defaults(), deep, {}, HeaderName::host)
                .lines[1]
                .find("Report 2026.txt"),
            std::string::npos);
}

TEST(PageHeader, BoxModeTranslatesTheBox) {
  SettingsRecord settings = SettingsRecord::defaults();
  // Box mode 1 draws the box with '+', '-' and '|', so every byte of the header stays below 0x7F.
  settings.box_mode = 1;
  const Header h = header(settings, "x", stamp(1993, 1, 5, 9, 5));
  EXPECT_EQ(h.lines[0], "+" + std::string(15, '-') + "+" + std::string(60, '-') + "+");
  EXPECT_EQ(h.lines[2], "+" + std::string(15, '-') + "+" + std::string(25, '-') + "+" +
                            std::string(10, '-') + "+" + std::string(23, '-') + "+");
  EXPECT_EQ(positions(h.lines[3], '|'), (std::vector<std::size_t>{0, 16, 42, 53, 77}));
  for (const char ch : h.raw) EXPECT_LT(static_cast<std::uint8_t>(ch), 0x7F);
}

}  // namespace
}  // namespace lorvane::print
