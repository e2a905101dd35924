/*
 * Runs a CUPS scheduler private to one test, plus a loopback listener that never answers. The
 * TestCupsd constructor makes a temporary root with conf, spool, cache, state, tmp and log
 * directories, then calls start up to three times. Each start picks a free loopback port, writes
 * both configuration files for it, spawns cupsd in the foreground and polls until it takes
 * connections and answers lpstat. The other methods either shell out through admin, which adds a
 * timeout and this scheduler's host:port, or read files under the root directly. The destructor
 * stops the process before it removes the root.
 */
#include "platform/cups/test_cupsd.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace lorvane::platform::testing {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* cupsd_path = "/usr/sbin/cupsd";
// start_limit caps the readiness polling of each start attempt, stop_limit caps every reap, and
// command_limit_seconds is handed to timeout so that a hung administration command is ended.
constexpr auto start_limit = std::chrono::seconds(20);
constexpr auto stop_limit = std::chrono::seconds(10);
constexpr int command_limit_seconds = 20;

int loopback_socket(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

// Makes one connect attempt; true only when something listens on the port, and the socket is
// closed at once either way.
bool accepts_connections(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

// Waits for the process to end, at most `limit`; true when it did.
bool reap(pid_t pid, std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  while (true) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    // ECHILD means the pid is no longer a child to wait for, for example one already reaped, so it
    // counts as ended; otherwise the loop polls every 20 ms until the deadline.
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

bool TestCupsd::installed() {
  // True only when the scheduler binary is executable and the shell finds lpadmin, since command
  // -v exits 0 only then.
  return ::access(cupsd_path, X_OK) == 0 && std::system("command -v lpadmin >/dev/null 2>&1") == 0;
}

TestCupsd::TestCupsd() {
  std::string pattern = (fs::temp_directory_path() / "lorvane-cupsd-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place. On failure root_ stays empty, so start is never called,
  // running() is false, log() says so and the destructor removes nothing.
  if (::mkdtemp(pattern.data()) == nullptr) return;
  root_ = pattern;
  // The scheduler's helpers run as another user, and must reach the spool below this.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  for (const char* dir : {"conf", "spool", "cache", "state", "tmp", "log"}) {
    fs::create_directory(fs::path(root_) / dir);
  }
  // Each attempt draws a new port, so a port lost to another process costs only one attempt;
  // running() checks only pid_, which start sets on success.
  for (int attempt = 0; attempt < 3 && !running(); ++attempt) start();
}

TestCupsd::~TestCupsd() {
  // SIGCONT comes first so that a scheduler stopped by freeze can act on SIGTERM; if it has not
  // ended within stop_limit, SIGKILL follows.
  if (pid_ > 0) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    if (!reap(pid_, stop_limit)) {
      ::kill(pid_, SIGKILL);
      reap(pid_, stop_limit);
    }
  }
  std::error_code error;
  if (!root_.empty()) fs::remove_all(root_, error);
}

bool TestCupsd::start() {
  // A port nobody holds now; should another take it first, the scheduler does not start and
  // the next attempt picks another.
  const int probe = loopback_socket(port_);
  if (probe < 0) return false;
  ::close(probe);
  const fs::path root(root_);
  std::ofstream(root / "conf" / "cupsd.conf")
      << "Listen 127.0.0.1:" << port_ << "\n"
      << "ServerName 127.0.0.1\n"
         "Browsing No\n"
         "BrowseLocalProtocols none\n"
         "DefaultAuthType None\n"
         "WebInterface No\n"
         "LogLevel info\n"
         "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
         "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
  std::ofstream(root / "conf" / "cups-files.conf")
      << "ServerRoot " << (root / "conf").string() << "\n"
      << "RequestRoot " << (root / "spool").string() << "\n"
      << "CacheDir " << (root / "cache").string() << "\n"
      << "StateDir " << (root / "state").string() << "\n"
      << "TempDir " << (root / "tmp").string() << "\n"
      << "ErrorLog " << (root / "log" / "error_log").string() << "\n"
      << "AccessLog " << (root / "log" / "access_log").string() << "\n"
      << "PageLog " << (root / "log" / "page_log").string() << "\n"
      << "Printcap " << (root / "state" / "printcap").string() << "\n"
      << "FileDevice Yes\n";
  const std::string conf = (root / "conf" / "cupsd.conf").string();
  const std::string files = (root / "conf" / "cups-files.conf").string();
  // -f keeps cupsd in the foreground, so the spawned pid is the scheduler itself and can be waited
  // on and signalled; -c and -s name the two files just written.
  const char* argv[] = {cupsd_path, "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  pid_t pid = -1;
  if (::posix_spawn(&pid, cupsd_path, nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    return false;
  }
  const auto deadline = Clock::now() + start_limit;
  while (Clock::now() < deadline) {
    int status = 0;
    // A scheduler that has already exited, for example because its port was taken, fails this
    // attempt; waitpid has reaped it.
    if (::waitpid(pid, &status, WNOHANG) == pid) return false;
    // Being ready needs both an open port and a successful lpstat -r through it. pid_ is set only
    // here, so running() turns true only for a scheduler that answered.
    if (accepts_connections(port_) && admin("lpstat", "-r")) {
      pid_ = pid;
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ::kill(pid, SIGKILL);
  reap(pid, stop_limit);
  return false;
}

std::string TestCupsd::log() const {
  if (root_.empty()) return "no temporary directory";
  return read_text(fs::path(root_) / "log" / "error_log");
}

bool TestCupsd::admin(const std::string& command, const std::string& arguments,
                      std::string* output) const {
  const std::string line = "timeout " + std::to_string(command_limit_seconds) + " " + command +
                           " -h 127.0.0.1:" + std::to_string(port_) + " " + arguments + " 2>&1";
  std::FILE* pipe = ::popen(line.c_str(), "r");
  if (pipe == nullptr) return false;
  std::string text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  // pclose gives the shell's exit status, which is nonzero when the command failed or timeout
  // ended it; `output` receives the captured text in either case.
  const int status = ::pclose(pipe);
  if (output != nullptr) *output = text;
  return status == 0;
}

bool TestCupsd::add_holding_queue(const std::string& name) {
  // lpadmin -E creates the queue enabled and accepting; cupsdisable then stops it, so jobs are
  // still accepted but never printed, and their spool files stay.
  return admin("lpadmin", "-p " + name + " -v file:///dev/null -E") && admin("cupsdisable", name);
}

bool TestCupsd::add_pdf_queue(const std::string& name) {
  const fs::path conf = fs::path(root_) / "conf";
  // Every PDF queue shares this one filter file, and each call rewrites it with the same script.
  const fs::path filter = conf / "copy-job";
  // The driver's one filter hands the document on as it came; the file device stores it.
  std::ofstream(filter) << "#!/bin/sh\nexec cat \"${6:-/dev/stdin}\"\n";
  // The helper user must be able to run the filter, so group and others get read and execute too.
  fs::permissions(filter, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const fs::path ppd = conf / (name + ".ppd");
  // The cupsFilter2 line turns application/pdf into application/vnd.test-pdf at cost 0 through the
  // copy filter, so the driver takes PDF only; A4 and Letter are the only sizes.
  std::ofstream(ppd) << "*PPD-Adobe: \"4.3\"\n"
                        "*FormatVersion: \"4.3\"\n"
                        "*FileVersion: \"1.0\"\n"
                        "*LanguageVersion: English\n"
                        "*LanguageEncoding: ISOLatin1\n"
                        "*PCFileName: \"PDFTEST.PPD\"\n"
                        "*Manufacturer: \"Test\"\n"
                        "*Product: \"(PDF Test Printer)\"\n"
                        "*ModelName: \"PDF Test Printer\"\n"
                        "*ShortNickName: \"PDF Test Printer\"\n"
                        "*NickName: \"PDF Test Printer\"\n"
                        "*PSVersion: \"(3010.000) 0\"\n"
                        "*LanguageLevel: \"3\"\n"
                        "*ColorDevice: False\n"
                        "*DefaultColorSpace: Gray\n"
                        "*FileSystem: False\n"
                        "*Throughput: \"1\"\n"
                        "*LandscapeOrientation: Plus90\n"
                        "*TTRasterizer: Type42\n"
                     << "*cupsFilter2: \"application/pdf application/vnd.test-pdf 0 "
                     << filter.string() << "\"\n"
                     << "*OpenUI *PageSize/Media Size: PickOne\n"
                        "*OrderDependency: 10 AnySetup *PageSize\n"
                        "*DefaultPageSize: A4\n"
                        "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
                        "*PageSize Letter/Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
                        "*CloseUI: *PageSize\n"
                        "*DefaultImageableArea: A4\n"
                        "*ImageableArea A4/A4: \"0 0 595 842\"\n"
                        "*ImageableArea Letter/Letter: \"0 0 612 792\"\n"
                        "*DefaultPaperDimension: A4\n"
                        "*PaperDimension A4/A4: \"595 842\"\n"
                        "*PaperDimension Letter/Letter: \"612 792\"\n";
  // The scheduler's helpers may run as another user.
  const fs::path out = fs::path(root_) / "out";
  std::error_code error;
  // Errors are ignored so that a second PDF queue, finding the directory already there, still goes
  // on; full permissions let the helper user create the output file.
  fs::create_directory(out, error);
  fs::permissions(out, fs::perms::all, error);
  return admin("lpadmin",
               "-p " + name + " -v file://" + output_path(name) + " -P " + ppd.string() + " -E");
}

std::string TestCupsd::output_path(const std::string& queue) const {
  return (fs::path(root_) / "out" / (queue + ".out")).string();
}

std::uint64_t TestCupsd::spooled_bytes() const {
  std::uint64_t total = 0;
  std::error_code error;
  // Errors go to error_code, so a missing spool gives 0. Names beginning with c are skipped as job
  // control files, which leaves the d-prefixed documents.
  for (const auto& entry : fs::directory_iterator(fs::path(root_) / "spool", error)) {
    if (entry.is_regular_file(error) && entry.path().filename().string().front() != 'c') {
      total += entry.file_size(error);
    }
  }
  return total;
}

std::string TestCupsd::document(int job) const {
  char name[32];
  // Job 7 gives d00007-001, the spool name of its first document; a missing file reads as empty.
  std::snprintf(name, sizeof name, "d%05d-001", job);
  return read_text(fs::path(root_) / "spool" / name);
}

std::vector<int> TestCupsd::jobs(const std::string& queue) const {
  std::string listing;
  std::vector<int> ids;
  if (!admin("lpstat", "-o " + queue, &listing)) return ids;
  std::istringstream lines(listing);
  std::string line;
  const std::string prefix = queue + "-";
  while (std::getline(lines, line)) {
    // For queue office, the line "office-12 user 1024 ..." gives 12, because atoi stops at the
    // first non-digit; the ids keep lpstat's order, and a failed lpstat gives an empty list.
    if (line.rfind(prefix, 0) == 0) ids.push_back(std::atoi(line.c_str() + prefix.size()));
  }
  return ids;
}

void TestCupsd::kill_now() {
  // pid_ becomes -1, so running() is false and the destructor does not signal a reaped pid; the
  // spool and logs are left as they are.
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  reap(pid_, stop_limit);
  pid_ = -1;
}

void TestCupsd::freeze() {
  // pid_ is kept, so thaw, kill_now and the destructor still reach the stopped process.
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void TestCupsd::thaw() {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

SilentServer::SilentServer() {
  // Uses the same free-port probe. If nonblocking mode or listen fails, close leaves fd_ at -1,
  // and both counts then return 0.
  fd_ = loopback_socket(port_);
  // Not blocking, so that counting the connections waiting to be taken never waits.
  if (fd_ >= 0 && (::fcntl(fd_, F_SETFL, O_NONBLOCK) != 0 || ::listen(fd_, 64) != 0)) close();
}

SilentServer::~SilentServer() {
  close();
}

int SilentServer::new_connections() {
  if (fd_ < 0) return 0;
  int count = 0;
  while (true) {
    // Drains the accept queue: each pending connection is accepted and closed at once, and the
    // loop ends on the first failure, which is EAGAIN once the queue is empty.
    const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0) break;
    ::close(connection);
    ++count;
  }
  return count;
}

int SilentServer::waiting_clients() {
  if (fd_ < 0) return 0;
  for (;;) {
    // New connections join clients_ and stay open, so they are counted again on later calls.
    const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (connection < 0) break;
    clients_.push_back(connection);
  }
  // A client that has closed its end reads as the end of the stream.
  std::erase_if(clients_, [](int client) {
    char byte = 0;
    // recv returns 0 only when the peer has closed; pending data or EAGAIN keeps the client, and
    // MSG_PEEK leaves any byte unread.
    if (::recv(client, &byte, 1, MSG_PEEK | MSG_DONTWAIT) != 0) return false;
    ::close(client);
    return true;
  });
  return static_cast<int>(clients_.size());
}

void SilentServer::close() {
  // A second call does nothing more, since clients_ is cleared and fd_ set to -1; the destructor
  // calls it again after any explicit close.
  for (const int client : clients_) ::close(client);
  clients_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

}  // namespace lorvane::platform::testing
