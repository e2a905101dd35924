/*
 * Checks DosOutputPort, the OutputPort that writes through a DOS handle. Formatted text flushed to
 * a handle opened on LPT1 reaches that device with its tab expanded and CR LF line ends, followed
 * by the emitted form feed. A write on a handle opened for reading, or on one already closed,
 * reports 0 bytes.
 */
#include "print/dos_output_port.h"

#include <gtest/gtest.h>

#include "platform/test_machine/test_machine.h"
#include "print/format_fixture.h"

namespace lorvane::print {
namespace {

using platform::DeviceName;
using platform::DosHandle;
using platform::OpenMode;

TEST(DosOutputPort, FormattedBlocksReachTheDevice) {
  FormatFixture f;
  DosHandle handle = 0;
  ASSERT_EQ(f.machine.dos().open("LPT1", OpenMode::write, handle), platform::dos_error::none);
  DosOutputPort port(f.machine.dos(), handle);
  f.job.output = &port;
  f.format("a\tb\n");
  f.out.emit_byte(0x0C);
  flush_output(f.out, f.job, f.state);
  EXPECT_EQ(f.job.output_error, 0);
  f.machine.dos().close(handle);
  EXPECT_EQ(f.machine.device_output(DeviceName::lpt1), "a       b\r\n\f");
}

TEST(DosOutputPort, AFailedWriteCountsNothing) {
  platform::TestMachine machine;
  machine.write_file('C', "IN.TXT", "x");
  DosHandle handle = 0;
  ASSERT_EQ(machine.dos().open("IN.TXT", OpenMode::read, handle), platform::dos_error::none);
  DosOutputPort read_only(machine.dos(), handle);
  const std::uint8_t bytes[] = {'a', 'b'};
  // A refused write is reported as 0 bytes, not as a partial count.
  EXPECT_EQ(read_only.write(bytes), 0u);
  machine.dos().close(handle);
  // After close the same handle number names no open file here, and the write again reports 0.
  DosOutputPort closed(machine.dos(), handle);
  EXPECT_EQ(closed.write(bytes), 0u);
}

}  // namespace
}  // namespace lorvane::print
