/*
 * Writes a block through the DOS handle and reports how many bytes went out.
 */
#include "print/dos_output_port.h"

namespace lorvane::print {

std::size_t DosOutputPort::write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  if (dos_.write(handle_, bytes.data(), bytes.size(), done) != platform::dos_error::none) {
    return 0;
  }
  return done;
}

}  // namespace lorvane::print
