#include "print/output_buffer.h"

#include <cstring>

namespace lorvane::print {

void OutputBuffer::emit(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;
  std::memcpy(reserve(bytes.size()), bytes.data(), bytes.size());
  size_ += bytes.size();
}

void OutputBuffer::emit_repeated(std::uint8_t byte, std::size_t count) {
  if (count == 0) return;
  std::memset(reserve(count), byte, count);
  size_ += count;
}

void OutputBuffer::drop_front(std::size_t count) {
  if (count >= size_) {
    size_ = 0;
    return;
  }
  std::memmove(bytes_.data(), bytes_.data() + count, size_ - count);
  size_ -= count;
}

}  // namespace lorvane::print
