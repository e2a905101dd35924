#pragma once
// The printer ports of the terminal machine: CUPS queues, each job streamed to the scheduler as
// one document (raw, or PDF for a queue opened so) while it is written.

#include <chrono>
#include <memory>
#include <string>

#include "platform/dos/devices.h"

namespace lorvane::platform {

// The scheduler to talk to. An empty host is the system's own (client.conf, CUPS_SERVER).
struct CupsServer {
  std::string host;
  int port = 0;  // 0: the IPP port of the system
};

// PRN and LPT1 print on the default CUPS destination (the first one by name when none is the
// default), LPT2 on the first other destination by name. A port opens only when its queue is
// there and takes jobs; nothing reaches the scheduler until the first write, so an open to test
// the port prints nothing. The job is created at the first write, every write goes out at once
// and close ends the document; each of them fails rather than waiting on a scheduler that does
// not answer within a few seconds. NUL discards; the serial ports, AUX and CON are not
// available. What failed says why, in the scheduler's words where it gave some.
class CupsPrinters final : public DeviceBackend {
 public:
  explicit CupsPrinters(CupsServer server = {});

  std::unique_ptr<DeviceStream> open(DeviceName device) override;
  std::vector<PrinterQueue> queues() override;
  // A job on the queue of that name, as for a port, its document raw or PDF. The queue list
  // tells which the queue's printer takes (queue_format.h) and its default sheet.
  std::unique_ptr<DeviceStream> open_queue(const std::string& queue, QueueFormat format) override;
  std::string failure() const override { return failure_; }

 private:
  // The queues at this moment (printers come and go while the program runs), by name, with
  // their ports, and when `describe` asks, what each printer takes and its sheet; false, with
  // failure_ set, when the scheduler could not be asked.
  bool survey(std::vector<PrinterQueue>& queues, bool describe);
  // The queue a port or a name stands for, when it takes jobs; empty, with failure_ set, when
  // there is none.
  std::string find_queue(const std::string& name, DeviceName port);

  CupsServer server_;
  std::string failure_;
  // After a scheduler that did not answer, it is not asked again until then: opening the print
  // menu probes the ports three times, and each would wait as long.
  std::chrono::steady_clock::time_point silent_until_{};
};

std::unique_ptr<DeviceBackend> make_cups_device_backend();

}  // namespace lorvane::platform
