#pragma once
// A pseudo-terminal pair, so that tests and benchmarks can run the terminal machine without a
// terminal: the machine gets the terminal end, the test plays the user at the other end.

#include <atomic>
#include <string>
#include <string_view>
#include <thread>

namespace lorvane::platform {

class PseudoTerminal {
 public:
  PseudoTerminal(int rows, int cols);
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool valid() const { return terminal_fd_ >= 0; }
  int terminal_fd() const { return terminal_fd_; }
  // Bytes as the user's terminal would send them.
  void type(std::string_view bytes);
  // Everything written to the terminal since the last call.
  std::string take_output();
  // From now on a thread reads and drops what is written, as a terminal would take it, so that
  // frames larger than the pseudo-terminal's buffer do not wait for `take_output`.
  void discard_output();
  // Sets the window size that the terminal end reports.
  void resize(int rows, int cols);
  // The user's side goes away, as when the window is closed: the terminal end reads its end.
  void hang_up();
  // The terminal echoes and edits lines, as a shell leaves it.
  bool line_editing() const;

 private:
  int user_fd_ = -1;
  int terminal_fd_ = -1;
  std::atomic<bool> stop_{false};
  std::thread reader_;
};

}  // namespace lorvane::platform
