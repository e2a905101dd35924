#pragma once
// Runs a program in a detached tmux session of its own (its own server socket, no status line,
// 80 x 25 unless asked otherwise), so that a test can type at it and read its screen as a user
// would see it. Every wait is bounded.

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace lorvane::e2e {

struct TmuxOptions {
  std::string term = "tmux-256color";
  std::vector<std::pair<std::string, std::string>> environment = {{"LANG", "C.UTF-8"}};
  int rows = 25;
  int cols = 80;
};

class TmuxSession {
 public:
  static bool tmux_available();
  // The string is run by sh in the pane; the pane stays after it ends, so that what it left
  // behind can still be read.
  TmuxSession(const std::string& shell_command, const TmuxOptions& options = {});
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // tmux key names: "M-x", "F1", "Escape", "C-s", "q".
  void send_keys(const std::string& keys);
  // Bytes exactly as given, as the terminal would send them.
  void send_bytes(const std::string& bytes);
  // Pastes text as the terminal does (each line end a CR), in paste marks when the program asked
  // for them.
  void paste(const std::string& text);
  void resize(int rows, int cols);

  // The screen's text, one line per row; with `escapes`, with the attribute sequences too.
  std::string screen(bool escapes = false);
  std::string row(int number);
  // A tmux format of the pane: "#{alternate_on}", "#{pane_pid}", "#{pane_dead}"...
  std::string pane_format(const std::string& format);
  // The process the pane's shell started (its first child), empty when there is none.
  std::string program_pid();
  // Closes the window at once, as a user closing the terminal does.
  void close_window();

  // Waits until the screen shows `text` or the condition holds; false after `limit`.
  bool wait_for_text(const std::string& text,
                     std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool wait_until(const std::function<bool()>& condition,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The file screen drops keys typed ahead while a command ends (a job draining, a prompt
  // closing): the keys are typed again, a few times, until `text` shows.
  bool press_until(const std::string& keys, const std::string& text);

 private:
  // Runs tmux with these arguments (already quoted for sh); returns what it printed.
  std::string tmux(const std::string& arguments, int* status = nullptr);

  std::string socket_;
  std::string config_path_;
  bool started_ = false;
};

// Quotes a string for sh.
std::string shell_quote(const std::string& text);

}  // namespace lorvane::e2e
