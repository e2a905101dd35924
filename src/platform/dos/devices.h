#pragma once
// Character devices behind the DOS device names: printers, serial ports, NUL.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
  // Why the last write or close failed, in words; empty when not known.
  virtual std::string failure() const { return {}; }
};

// A print queue as the print server lists it. A queue that takes no jobs is `not_accepting`
// whatever else it is doing, since nothing can be printed on it.
enum class QueueState : std::uint8_t { idle, printing, stopped, not_accepting };

// How a job reaches a queue's printer: the job's bytes as they are, for a printer that reads
// plain text and escape codes, or the pages rendered as PDF, for one that does not.
enum class QueueFormat : std::uint8_t { raw, pdf };

// A sheet in points (1/72 inch); zero when not known.
struct PaperSize {
  double width = 0;
  double height = 0;
  bool known() const { return width > 0 && height > 0; }
};

struct PrinterQueue {
  std::string name;
  QueueState state = QueueState::idle;
  std::string reason;     // why it is stopped or refuses jobs, in words; often empty
  std::uint8_t port = 0;  // 1: PRN and LPT1 print on it; 2: LPT2 does; 0: neither
  QueueFormat format = QueueFormat::raw;  // what the queue says its printer takes
  PaperSize paper;                        // the queue's default media
};

// The print queues as the server gave them, or why it could not be asked.
struct QueueAnswer {
  std::vector<PrinterQueue> queues;
  std::string failure;  // when there are none
};

// A device call waiting on the network: how long its step has waited so far, or, once, that a
// wait told of before is over (answered or given up).
struct NetworkWait {
  std::chrono::milliseconds waited{};
  bool over = false;
};
// Told in the calling thread every few tens of milliseconds of such a wait; false gives it up.
using NetworkWaitHook = std::function<bool(const NetworkWait&)>;

class DeviceBackend {
 public:
  virtual ~DeviceBackend() = default;
  // Null when the device is not there (a printer port with no printer behind it).
  virtual std::unique_ptr<DeviceStream> open(DeviceName device) = 0;
  // The print queues, by name; empty when there are none or the print server cannot be asked.
  virtual std::vector<PrinterQueue> queues() { return {}; }
  // A job of that format on the queue of that name; null when it is not there or takes no jobs.
  virtual std::unique_ptr<DeviceStream> open_queue(const std::string&, QueueFormat) {
    return nullptr;
  }
  // Why the last open, or the last listing of the queues, failed, in words; empty when not known.
  virtual std::string failure() const { return {}; }

  // Asks for the queue list without waiting for it; `queue_answer` hands the answer over once,
  // when it has come. An answer not yet taken is dropped: it is older than the question. Here it
  // is asked at once; a backend that waits on a network asks on a thread of its own.
  virtual void ask_queues() {
    QueueAnswer answer;
    answer.queues = queues();
    if (answer.queues.empty()) answer.failure = failure();
    answer_ = std::move(answer);
  }
  virtual std::optional<QueueAnswer> queue_answer() { return std::exchange(answer_, std::nullopt); }

  // The hook calls made in the caller's thread report their waits to (never those of a thread of
  // the backend's own).
  void set_wait_hook(NetworkWaitHook hook) { wait_hook_ = std::move(hook); }
  // Called from the backend's own thread when an answer has come to wait for `queue_answer`,
  // so that a caller waiting for nothing else wakes for it. Set before the first `ask_queues`.
  void set_answer_hook(std::function<void()> hook) { answer_hook_ = std::move(hook); }

 protected:
  NetworkWaitHook wait_hook_;
  std::function<void()> answer_hook_;

 private:
  std::optional<QueueAnswer> answer_;
};

// Recognises a DOS device name in the last component of a path: "PRN", "lpt1.txt", "C:\X\NUL".
// A path that starts with '/' is a Linux path and never a DOS device.
bool parse_device_name(std::string_view path, DeviceName& device);

// The queue a typed output device name stands for: one whose name it is, in any case. A name
// at the entry's full length of `stored_max` characters also stands for the one queue whose
// name begins with it, so that a longer queue name can be kept in the settings. DOS device
// names (PRN, LPT1...) keep their meaning and name no queue. Null when it names none.
const PrinterQueue* queue_named(const std::vector<PrinterQueue>& queues, std::string_view name,
                                std::size_t stored_max);

}  // namespace lorvane::platform
