/*
 * Appends bytes to one growable array, doubling the allocation when a write would pass its end,
 * and drops bytes already written from the front by moving the rest down.
 */
#include "print/output_buffer.h"

#include <cstring>
#include <utility>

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

void OutputBuffer::grow(std::size_t count) {
  std::size_t allocated = allocated_ * 2;
  while (allocated - size_ < count) allocated *= 2;
  std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[allocated]);
  std::memcpy(bytes.get(), bytes_.get(), size_);
  bytes_ = std::move(bytes);
  allocated_ = allocated;
}

void OutputBuffer::drop_front(std::size_t count) {
  // Dropping at least everything held just empties the buffer, with no move.
  if (count >= size_) {
    size_ = 0;
    return;
  }
  std::memmove(bytes_.get(), bytes_.get() + count, size_ - count);
  size_ -= count;
}

}  // namespace lorvane::print
