/*
 * Checks the text-mode Video buffer: window scrolling, hiding the cursor through its shape, and
 * writes at the cursor that run on to the next row. Also checks packing and unpacking of DOS date
 * and time words, and the clamping of timestamps to the range DOS can hold.
 */
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/video.h"

namespace lorvane::platform {
namespace {

TEST(Video, ScrollUpMovesRowsAndFillsBlanks) {
  Video video;
  for (int row = 0; row < 5; ++row)
    video.at(row, 3) = Cell{static_cast<std::uint8_t>('A' + row), 0x1F};
  // The window is rows 1–3, columns 2–4, moved up one line. 'B' is dropped, 'C' and 'D' move up,
  // row 3 is filled with blanks in 0x70, and rows 0 and 4 are left alone.
  video.scroll_up(1, 2, 3, 4, 1, 0x70);
  EXPECT_EQ(video.at(0, 3).ch, 'A');
  EXPECT_EQ(video.at(1, 3).ch, 'C');
  EXPECT_EQ(video.at(2, 3).ch, 'D');
  EXPECT_EQ(video.at(3, 3), (Cell{' ', 0x70}));
  EXPECT_EQ(video.at(4, 3).ch, 'E');
  // A count of zero blanks the whole window.
  video.scroll_up(0, 0, 24, 79, 0, 0x07);
  EXPECT_EQ(video.at(4, 3), (Cell{' ', 0x07}));
}

TEST(Video, CursorShapeHidesWithBitFive) {
  Video video;
  EXPECT_TRUE(video.cursor_visible());
  // Bit 5 (0x20) of the start line hides the cursor whatever the other values are.
  video.set_cursor_shape(0x20, 0);
  EXPECT_FALSE(video.cursor_visible());
  video.set_cursor_shape(6, 7);
  EXPECT_TRUE(video.cursor_visible());
}

TEST(Video, WritesAtCursorRunOnToTheNextRow) {
  Video video;
  video.set_cursor_position(2, 78);
  // Three cells starting at column 78 fill 78 and 79, then carry on to row 3, column 0.
  video.write_at_cursor(Cell{'x', 0x4E}, 3);
  EXPECT_EQ(video.at(2, 79), (Cell{'x', 0x4E}));
  EXPECT_EQ(video.at(3, 0), (Cell{'x', 0x4E}));
  // Writing only the character keeps the cell's attribute, 0x4E.
  video.write_char_at_cursor('y', 1);
  EXPECT_EQ(video.read_at_cursor(), (Cell{'y', 0x4E}));
}

TEST(DosWords, PackAndUnpack) {
  const DosDate date{2045, 12, 31, 0};
  const std::uint16_t word = pack_dos_date(date);
  // The year is stored from 1980 in bits 9–15 (2045 − 1980 = 65), the month in bits 5–8 and the
  // day in bits 0–4.
  EXPECT_EQ(word, (65 << 9) | (12 << 5) | 31);
  EXPECT_EQ(unpack_dos_date(word).year, 2045);
  EXPECT_EQ(unpack_dos_date(word).day, 31);
  EXPECT_EQ(unpack_dos_date(word).weekday, 0);  // a Sunday
  const std::uint16_t time = pack_dos_time({23, 59, 59, 0});
  EXPECT_EQ(unpack_dos_time(time).hour, 23);
  EXPECT_EQ(unpack_dos_time(time).minute, 59);
  // Seconds are kept in two-second steps, so 59 comes back as 58.
  EXPECT_EQ(unpack_dos_time(time).second, 58);
}

TEST(DosWords, StampsAreClampedToTheDosRange) {
  // Time 0 falls before 1980, so it is clamped to 1 January 1980.
  EXPECT_EQ(dos_stamp_from_time(0).date, pack_dos_date({1980, 1, 1, 0}));
  const DosStamp late = dos_stamp_from_time(static_cast<std::time_t>(5000000000LL));  // 2128
  // 2107 is 1980 + 127, the largest year seven bits can hold.
  EXPECT_EQ(unpack_dos_date(late.date).year, 2107);
  // An even second (44) survives the round trip exactly.
  const std::time_t when =
      time_from_dos_stamp({pack_dos_date({2026, 12, 13, 0}), pack_dos_time({10, 30, 44, 0})});
  const DosStamp back = dos_stamp_from_time(when);
  EXPECT_EQ(unpack_dos_date(back.date).month, 12);
  EXPECT_EQ(unpack_dos_time(back.time).minute, 30);
  EXPECT_EQ(unpack_dos_time(back.time).second, 44);
}

}  // namespace
}  // namespace lorvane::platform
