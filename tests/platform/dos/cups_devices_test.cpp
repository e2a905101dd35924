/*
 * Checks which DOS device names the CUPS backend opens. Printer ports give no device when CUPS
 * cannot be reached, serial ports and the console never open, and NUL takes writes. NoCupsServer
 * points CUPS_SERVER at a socket path that does not exist and restores the earlier setting when it
 * goes.
 */
#include "platform/cups/cups_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace lorvane::platform {
namespace {

// Points CUPS at a server that is not there for the life of the test.
class NoCupsServer {
 public:
  NoCupsServer() {
    // Any earlier value is kept so that the destructor can put it back, or unset the variable when
    // there was none.
    if (const char* value = std::getenv("CUPS_SERVER")) old_ = value;
    ::setenv("CUPS_SERVER", "/nonexistent/lorvane-test-cups.sock", 1);
  }
  ~NoCupsServer() {
    if (old_) {
      ::setenv("CUPS_SERVER", old_->c_str(), 1);
    } else {
      ::unsetenv("CUPS_SERVER");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(CupsDevices, PortsWithoutADestinationDoNotOpen) {
  NoCupsServer no_server;
  const auto backend = make_cups_device_backend();
  for (const DeviceName port : {DeviceName::prn, DeviceName::lpt1, DeviceName::lpt2}) {
    EXPECT_EQ(backend->open(port), nullptr);
  }
}

TEST(CupsDevices, SerialPortsAndConsoleAreAbsentAndNulDiscards) {
  const auto backend = make_cups_device_backend();
  for (const DeviceName port : {DeviceName::com1, DeviceName::com2, DeviceName::com3,
                                DeviceName::com4, DeviceName::aux, DeviceName::con}) {
    EXPECT_EQ(backend->open(port), nullptr);
  }
  const auto nul = backend->open(DeviceName::nul);
  ASSERT_NE(nul, nullptr);
  const std::uint8_t bytes[] = {'x', 0x0C};
  EXPECT_TRUE(nul->write(bytes, sizeof bytes));
  EXPECT_TRUE(nul->close());
}

}  // namespace
}  // namespace lorvane::platform
