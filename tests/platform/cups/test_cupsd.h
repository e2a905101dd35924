#pragma once
// A CUPS scheduler of the test's own: its configuration, spool and logs in a temporary
// directory, listening on a loopback port only, stopped and removed afterwards. The system's
// scheduler is neither used nor needed. Every wait is bounded.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/cups/cups_devices.h"

namespace lorvane::platform::testing {

class TestCupsd {
 public:
  // The scheduler and its administration commands are installed.
  static bool installed();

  TestCupsd();
  ~TestCupsd();
  TestCupsd(const TestCupsd&) = delete;
  TestCupsd& operator=(const TestCupsd&) = delete;

  // Listening and answering; when not, `log()` tells why.
  bool running() const { return pid_ > 0; }
  CupsServer server() const { return {"127.0.0.1", port_}; }
  std::string log() const;

  // Runs an administration command (lpadmin, cupsreject, lpstat...) against this scheduler with
  // the arguments (already quoted for sh); its output, or nothing when it failed.
  bool admin(const std::string& command, const std::string& arguments,
             std::string* output = nullptr) const;
  // A raw queue that takes jobs and holds them (the queue is stopped), so that their documents
  // stay in the spool to be read back.
  bool add_holding_queue(const std::string& name);
  // A queue whose driver takes only PDF (its default sheet A4) and that prints every job into
  // the file `output_path` gives, as the scheduler passed it on.
  bool add_pdf_queue(const std::string& name);
  std::string output_path(const std::string& queue) const;

  // The bytes held in the spool directory, documents still arriving included.
  std::uint64_t spooled_bytes() const;
  // The first document of a job, as the scheduler stored it.
  std::string document(int job) const;
  // The ids of the jobs queued on a queue, oldest first.
  std::vector<int> jobs(const std::string& queue) const;

  // The scheduler dies at once, as on a crash, or freezes (it keeps its connections but reads
  // nothing more) until `thaw`.
  void kill_now();
  void freeze();
  void thaw();

 private:
  bool start();

  std::string root_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// A loopback port on which connections are taken by the system but never answered.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;

  CupsServer server() const { return {"127.0.0.1", port_}; }
  // Connections made to it since the last call (closed by it: their clients stop waiting).
  int new_connections();
  // Clients connected to it and still waiting for an answer (kept open).
  int waiting_clients();
  // Drops everything: a client still waiting gets its connection reset.
  void close();

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> clients_;
};

}  // namespace lorvane::platform::testing
