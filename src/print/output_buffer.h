#pragma once
// The print output buffer: the bytes to be written next to the printer, the device or the
// redirect file, and the port they are written through.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace lorvane::print {

// Where printed bytes go: the open DOS handle of the device or file of a print job.
class OutputPort {
 public:
  virtual ~OutputPort() = default;
  // Writes the bytes and answers how many were written; fewer than asked is a failure.
  virtual std::size_t write(std::span<const std::uint8_t> bytes) = 0;
};

class OutputBuffer {
 public:
  // Holds what one input block can expand to between two writes; the formatter writes out the
  // finished part of a block whenever the buffer would pass its high-water mark.
  static constexpr std::size_t capacity = 64 * 1024;

  OutputBuffer() : bytes_(capacity) {}

  void emit_byte(std::uint8_t byte) {
    if (size_ == bytes_.size()) grow();
    bytes_[size_++] = byte;
  }
  void emit(std::span<const std::uint8_t> bytes);
  void emit_repeated(std::uint8_t byte, std::size_t count);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::size_t room() const { return bytes_.size() - size_; }
  // The memory held; stays `capacity` unless something appended far more than a block.
  std::size_t allocated() const { return bytes_.size(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::uint8_t* data() { return bytes_.data(); }
  std::span<const std::uint8_t> view() const { return {bytes_.data(), size_}; }
  std::uint8_t back() const { return bytes_[size_ - 1]; }

  void clear() { size_ = 0; }
  // Keeps the first `size` bytes.
  void truncate(std::size_t size) { size_ = size < size_ ? size : size_; }
  // Drops the first `count` bytes (they have been written), moving the rest to the front.
  void drop_front(std::size_t count);
  // Room for `count` more bytes written straight to `data() + size()`, then `commit`.
  std::uint8_t* reserve(std::size_t count) {
    while (room() < count) grow();
    return bytes_.data() + size_;
  }
  void commit(std::size_t count) { size_ += count; }

 private:
  // Never loses a byte: only a caller that appends far beyond a block's worth ever gets here.
  void grow() { bytes_.resize(bytes_.size() * 2); }

  std::vector<std::uint8_t> bytes_;
  std::size_t size_ = 0;
};

}  // namespace lorvane::print
