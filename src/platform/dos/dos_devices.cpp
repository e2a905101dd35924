// Device handles and print queues.

#include "platform/dos/dos_impl.h"

namespace lorvane::platform {

namespace {

// A device stream that accepts every write and every close and drops the bytes, so writing to it
// always succeeds.
class NulStream final : public DeviceStream {
 public:
  bool write(const std::uint8_t*, std::size_t) override { return true; }
  bool close() override { return true; }
};

}  // namespace

// The backend is asked first. When it has no stream, NUL falls back to NulStream and any other
// device fails as not_ready, with the backend's failure text kept for device_failure(). The slot
// is installed with fd -1, so reads, writes and closes on it go through the stream.
DosError Dos::Impl::open_device(DeviceName name, OpenMode mode, DosHandle handle) {
  std::unique_ptr<DeviceStream> stream = devices->open(name);
  if (stream == nullptr) {
    if (name != DeviceName::nul) {
      device_failure = devices->failure();
      return dos_error::not_ready;
    }
    stream = std::make_unique<NulStream>();
  }
  install(handle, -1, std::move(stream), mode);
  return dos_error::none;
}

std::vector<PrinterQueue> Dos::printer_queues() {
  std::vector<PrinterQueue> queues = impl_->devices->queues();
  // An empty list records the backend's failure text, and a non-empty one clears any earlier text.
  impl_->device_failure = queues.empty() ? impl_->devices->failure() : std::string();
  return queues;
}

void Dos::ask_printer_queues() {
  impl_->devices->ask_queues();
}

std::optional<QueueAnswer> Dos::printer_queue_answer() {
  return impl_->devices->queue_answer();
}

DosError Dos::open_queue(std::string_view queue, DosHandle& handle, QueueFormat format) {
  // Cleared first, so a failure text left by an earlier call is not reported for this one.
  impl_->device_failure.clear();
  DosHandle slot = 0;
  if (!impl_->free_slot(slot)) return dos_error::too_many_open_files;
  std::unique_ptr<DeviceStream> stream = impl_->devices->open_queue(std::string(queue), format);
  if (stream == nullptr) {
    impl_->device_failure = impl_->devices->failure();
    return dos_error::not_ready;
  }
  impl_->install(slot, -1, std::move(stream), OpenMode::write);
  handle = slot;
  return dos_error::none;
}

const std::string& Dos::device_failure() const {
  return impl_->device_failure;
}

}  // namespace lorvane::platform
