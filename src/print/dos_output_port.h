#pragma once
// The print job's output port over an open DOS handle: the device, the appended file or the
// redirect file.

#include "platform/dos/dos.h"
#include "print/output_buffer.h"

namespace lorvane::print {

class DosOutputPort : public OutputPort {
 public:
  DosOutputPort(platform::Dos& dos, platform::DosHandle handle) : dos_(dos), handle_(handle) {}
  // A DOS error or a full disk both answer with fewer bytes than asked.
  std::size_t write(std::span<const std::uint8_t> bytes) override;

 private:
  platform::Dos& dos_;
  platform::DosHandle handle_;
};

}  // namespace lorvane::print
