/*
 * Opens a pseudo-terminal pair and keeps the user end non-blocking, so that `type` and
 * `take_output` never wait while the terminal end is given to the machine. `take_output` reads
 * until no bytes are left. `discard_output` runs that in a thread that polls every 20 ms until
 * `stop_` is set. The destructor and `hang_up` set `stop_` and join that thread before they close
 * the user end.
 */
#include "platform/terminal/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace lorvane::platform {

PseudoTerminal::PseudoTerminal(int rows, int cols) {
  // O_NOCTTY keeps either end from becoming this process's controlling terminal.
  user_fd_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (user_fd_ < 0) return;
  // On any failure `terminal_fd_` stays -1, so `valid()` is false.
  if (grantpt(user_fd_) != 0 || unlockpt(user_fd_) != 0) return;
  const char* name = ptsname(user_fd_);
  if (name == nullptr) return;
  terminal_fd_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  ::fcntl(user_fd_, F_SETFL, O_NONBLOCK);
  resize(rows, cols);
}

PseudoTerminal::~PseudoTerminal() {
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (terminal_fd_ >= 0) ::close(terminal_fd_);
  if (user_fd_ >= 0) ::close(user_fd_);
}

void PseudoTerminal::type(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(user_fd_, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    // Zero, or an error such as EAGAIN when the buffer is full, drops the bytes not yet written.
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

std::string PseudoTerminal::take_output() {
  std::string output;
  char buffer[8192];
  for (;;) {
    const ssize_t got = ::read(user_fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    // EAGAIN from the non-blocking end is how the loop ends once nothing is left.
    if (got <= 0) break;
    output.append(buffer, static_cast<std::size_t>(got));
  }
  return output;
}

void PseudoTerminal::discard_output() {
  if (reader_.joinable()) return;
  reader_ = std::thread([this] {
    while (!stop_) {
      pollfd ready{user_fd_, POLLIN, 0};
      // The 20 ms timeout bounds how long `stop_` goes unseen.
      if (::poll(&ready, 1, 20) > 0) take_output();
    }
  });
}

void PseudoTerminal::hang_up() {
  stop_ = true;
  if (reader_.joinable()) reader_.join();
  if (user_fd_ >= 0) ::close(user_fd_);
  user_fd_ = -1;
}

void PseudoTerminal::resize(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ::ioctl(user_fd_, TIOCSWINSZ, &size);
}

bool PseudoTerminal::line_editing() const {
  termios modes{};
  if (tcgetattr(terminal_fd_, &modes) != 0) return false;
  return (modes.c_lflag & ICANON) != 0 && (modes.c_lflag & ECHO) != 0;
}

}  // namespace lorvane::platform
