#pragma once
// The printer ports of the terminal machine: CUPS queues, each job streamed to the scheduler as
// one document (raw, or PDF for a queue opened so) while it is written.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/devices.h"

namespace lorvane::platform {

// The scheduler to talk to. An empty host is the system's own (client.conf, CUPS_SERVER).
struct CupsServer {
  std::string host;
  int port = 0;  // 0: the IPP port of the system
};

// How long the scheduler is waited for. Every wait looks again every `poll_interval` whether to
// go on (the program ending, the user giving up, the backend closing), so that none holds the
// program longer than that.
struct CupsTimeouts {
  // One step with the scheduler: connecting, a look-up, creating a job, taking one write,
  // ending the document. A slow scheduler is waited for; one that never answers is given up.
  std::chrono::milliseconds step_limit{30000};
  // A scheduler that did not answer a step (or was given up on) is not asked again for this
  // long: a job asks it several times over before it writes.
  std::chrono::milliseconds silence_pause{10000};
  std::chrono::milliseconds poll_interval{50};
};

// PRN and LPT1 print on the default CUPS destination, and fail when there is none; LPT2 prints
// on the first other destination by name. A port opens only when its queue is there and takes
// jobs; nothing reaches the scheduler until the first write, so an open to test the port prints
// nothing. The job is created at the first write, every write goes out at once and close ends
// the document. Calls made by the caller tell their waits to the wait hook, which may give them
// up; the queue list asked with `ask_queues` is asked on a thread of the backend's own. NUL
// discards; the serial ports, AUX and CON are not available. What failed says why, in the
// scheduler's words where it gave some.
class CupsPrinters final : public DeviceBackend {
 public:
  explicit CupsPrinters(CupsServer server = {}, CupsTimeouts timeouts = {});
  ~CupsPrinters() override;
  CupsPrinters(const CupsPrinters&) = delete;
  CupsPrinters& operator=(const CupsPrinters&) = delete;

  std::unique_ptr<DeviceStream> open(DeviceName device) override;
  std::vector<PrinterQueue> queues() override;
  // A job on the queue of that name, as for a port, its document raw or PDF. The queue list
  // tells which the queue's printer takes (queue_format.h) and its default sheet.
  std::unique_ptr<DeviceStream> open_queue(const std::string& queue, QueueFormat format) override;
  std::string failure() const override;
  void ask_queues() override;
  std::optional<QueueAnswer> queue_answer() override;

 private:
  class Link;
  class Asker;

  CupsServer server_;
  CupsTimeouts timeouts_;
  std::unique_ptr<Link> link_;    // the caller's
  std::unique_ptr<Asker> asker_;  // the queue list's own thread, started when first asked
};

std::unique_ptr<DeviceBackend> make_cups_device_backend();

}  // namespace lorvane::platform
