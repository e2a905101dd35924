#pragma once
// The printer ports of the terminal machine: CUPS destinations, each job sent raw.

#include <memory>

#include "platform/dos/devices.h"

namespace lorvane::platform {

// PRN and LPT1 print on the default CUPS destination (the first one by name when none is the
// default), LPT2 on the first other destination by name. What is written between open and close
// goes out as one raw job at close; an empty job is not sent. A port without a destination does
// not open. NUL discards; the serial ports, AUX and CON are not available.
std::unique_ptr<DeviceBackend> make_cups_device_backend();

}  // namespace lorvane::platform
