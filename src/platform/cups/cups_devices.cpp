#include "platform/cups/cups_devices.h"

#include <cups/cups.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace lorvane::platform {

namespace {

constexpr const char* job_title = "Lorvane";

// A connection to the scheduler for one look-up or one job, closed afterwards so that nothing
// stays open between jobs.
class Connection {
 public:
  Connection()
      : http_(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000,
                           nullptr)) {}
  ~Connection() {
    if (http_ != nullptr) httpClose(http_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  http_t* get() const { return http_; }

 private:
  http_t* http_;
};

// The destination behind a printer port at this moment; printers come and go while the program
// runs, so it is looked up at every open.
std::optional<std::string> destination_for(DeviceName port) {
  const Connection connection;
  if (connection.get() == nullptr) return std::nullopt;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(connection.get(), &dests);
  std::vector<std::string> names;
  std::string default_name;
  for (int i = 0; i < count; ++i) {
    if (dests[i].instance != nullptr) continue;
    names.emplace_back(dests[i].name);
    if (dests[i].is_default) default_name = dests[i].name;
  }
  cupsFreeDests(count, dests);
  std::sort(names.begin(), names.end());
  if (names.empty()) return std::nullopt;
  const std::string first = default_name.empty() ? names.front() : default_name;
  if (port != DeviceName::lpt2) return first;
  const auto other = std::find_if(names.begin(), names.end(),
                                  [&first](const std::string& name) { return name != first; });
  if (other == names.end()) return std::nullopt;
  return *other;
}

bool submit_raw_job(const std::string& destination, const std::vector<std::uint8_t>& bytes) {
  const Connection connection;
  http_t* const http = connection.get();
  if (http == nullptr) return false;
  const int job = cupsCreateJob(http, destination.c_str(), job_title, 0, nullptr);
  if (job == 0) return false;
  if (cupsStartDocument(http, destination.c_str(), job, job_title, CUPS_FORMAT_RAW, 1) !=
      HTTP_STATUS_CONTINUE) {
    cupsCancelJob2(http, destination.c_str(), job, 0);
    return false;
  }
  const bool written = cupsWriteRequestData(http, reinterpret_cast<const char*>(bytes.data()),
                                            bytes.size()) == HTTP_STATUS_CONTINUE;
  const bool finished = cupsFinishDocument(http, destination.c_str()) == IPP_STATUS_OK;
  if (!written || !finished) {
    cupsCancelJob2(http, destination.c_str(), job, 0);
    return false;
  }
  return true;
}

class PrinterJob final : public DeviceStream {
 public:
  explicit PrinterJob(std::string destination) : destination_(std::move(destination)) {}

  bool write(const std::uint8_t* data, std::size_t count) override {
    bytes_.insert(bytes_.end(), data, data + count);
    return true;
  }

  bool close() override {
    if (bytes_.empty()) return true;  // an open to test the port prints nothing
    const bool sent = submit_raw_job(destination_, bytes_);
    bytes_.clear();
    return sent;
  }

 private:
  std::string destination_;
  std::vector<std::uint8_t> bytes_;
};

class Discard final : public DeviceStream {
 public:
  bool write(const std::uint8_t*, std::size_t) override { return true; }
  bool close() override { return true; }
};

class CupsDevices final : public DeviceBackend {
 public:
  std::unique_ptr<DeviceStream> open(DeviceName device) override {
    switch (device) {
      case DeviceName::prn:
      case DeviceName::lpt1:
      case DeviceName::lpt2:
        if (auto destination = destination_for(device)) {
          return std::make_unique<PrinterJob>(std::move(*destination));
        }
        return nullptr;
      case DeviceName::nul:
        return std::make_unique<Discard>();
      default:
        // Serial ports are not there, and the console is the program's own screen.
        return nullptr;
    }
  }
};

}  // namespace

std::unique_ptr<DeviceBackend> make_cups_device_backend() {
  return std::make_unique<CupsDevices>();
}

}  // namespace lorvane::platform
