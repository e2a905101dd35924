#pragma once
// The print output buffer: the bytes to be written next to the printer, the device or the
// redirect file, and the port they are written through.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace lorvane::print {

// Where printed bytes go: the open DOS handle of the device or file of a print job.
class OutputPort {
 public:
  virtual ~OutputPort() = default;
  // Writes the bytes and answers how many were written; fewer than asked is a failure.
  virtual std::size_t write(std::span<const std::uint8_t> bytes) = 0;
  // Writes what the port still holds; false when some of it could not be written.
  virtual bool flush() { return true; }
};

class OutputBuffer {
 public:
  // Holds the line the formatter keeps back (up to a 16-bit margin's width) and what one input
  // block can expand to between two writes; the formatter writes out the finished part whenever
  // the buffer would pass its high-water mark.
  static constexpr std::size_t capacity = 96 * 1024;

  OutputBuffer() : bytes_(new std::uint8_t[capacity]), allocated_(capacity) {}

  void emit_byte(std::uint8_t byte) {
    if (size_ == allocated_) grow(1);
    bytes_[size_++] = byte;
  }
  void emit(std::span<const std::uint8_t> bytes);
  void emit_repeated(std::uint8_t byte, std::size_t count);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The memory held; stays `capacity` unless something appended far more than a block.
  std::size_t allocated() const { return allocated_; }
  const std::uint8_t* data() const { return bytes_.get(); }
  std::uint8_t* data() { return bytes_.get(); }
  std::span<const std::uint8_t> view() const { return {bytes_.get(), size_}; }

  void clear() { size_ = 0; }
  // Keeps the first `size` bytes.
  void truncate(std::size_t size) { size_ = size < size_ ? size : size_; }
  // Drops the first `count` bytes (they have been written), moving the rest to the front.
  void drop_front(std::size_t count);
  // Room for `count` more bytes written straight to `data() + size()`, then `commit`.
  std::uint8_t* reserve(std::size_t count) {
    if (allocated_ - size_ < count) grow(count);
    return bytes_.get() + size_;
  }
  void commit(std::size_t count) { size_ += count; }

 private:
  // Never loses a byte: only a caller that appends far beyond a block's worth ever gets here.
  void grow(std::size_t count);

  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t allocated_;
  std::size_t size_ = 0;
};

}  // namespace lorvane::print
