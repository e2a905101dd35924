#pragma once
// Character devices behind the DOS device names: printers, serial ports, NUL.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace lorvane::platform {

enum class DeviceName : std::uint8_t { prn, lpt1, lpt2, com1, com2, com3, com4, aux, nul, con };

// One open device: what is written between open and close is one job.
class DeviceStream {
 public:
  virtual ~DeviceStream() = default;
  // False when the device failed (a printer that went away); nothing is retried.
  virtual bool write(const std::uint8_t* data, std::size_t count) = 0;
  // Ends the job (a printer job is submitted here); false when it failed.
  virtual bool close() = 0;
};

class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  // Null when the device is not there (a printer port with no printer behind it).
  virtual std::unique_ptr<DeviceStream> open(DeviceName device) = 0;
};

// Recognises a DOS device name in the last component of a path: "PRN", "lpt1.txt", "C:\X\NUL".
// A path that starts with '/' is a Linux path and never a DOS device.
bool parse_device_name(std::string_view path, DeviceName& device);

}  // namespace lorvane::platform
