/*
 * Drives a tmux server of its own through the tmux command-line client. Every call goes through
 * run, which starts a shell command with popen, merges stderr into the output and hands back the
 * text with pclose's status. The constructor writes a per-session config file and starts a
 * detached session named lorvane whose pane runs the given command under env with TERM and the
 * chosen variables. Each later call reaches that session through the same socket name and config.
 * Screen reads capture the pane afresh each time, waits poll a condition every 20 ms until a
 * deadline, and the destructor kills the server and removes the config.
 */
#include "e2e/tmux_session.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

namespace lorvane::e2e {

namespace {

// status gets pclose's raw wait status, so 0 means the command exited 0; when popen fails it gets
// -1 and the output is empty.
std::string run(const std::string& command, int* status) {
  std::string output;
  std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return output;
  }
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  const int result = ::pclose(pipe);
  if (status != nullptr) *status = result;
  return output;
}

// Only trailing CR and LF are dropped, which removes the line end that display-message prints
// after a format.
std::string trim(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

// Each embedded quote closes the quoted run, adds an escaped quote and reopens it: it's becomes
// 'it'\''s'.
std::string shell_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

bool TmuxSession::tmux_available() {
  int status = 0;
  run("tmux -V", &status);
  return status == 0;
}

TmuxSession::TmuxSession(const std::string& shell_command, const TmuxOptions& options) {
  // A random socket name gives every session its own server, so sessions started side by side do
  // not meet and kill-server ends only this one.
  socket_ = "lorvane-e2e-" + std::to_string(std::random_device{}());
  config_path_ = (std::filesystem::temp_directory_path() / (socket_ + ".conf")).string();
  // remain-on-exit keeps the pane readable after its command ends; escape-time 0 passes a lone
  // Escape on at once instead of holding it to see whether a sequence follows.
  std::ofstream(config_path_) << "set -g status off\n"
                                 "set -g remain-on-exit on\n"
                                 "set -g default-terminal "
                              << options.term << "\n"
                              << "set -g escape-time 0\n";
  // The command is quoted for sh -c here, and the whole line is quoted once more as a single
  // argument of new-session.
  std::string command = "env TERM=" + shell_quote(options.term);
  for (const auto& [name, value] : options.environment)
    command += " " + name + "=" + shell_quote(value);
  command += " sh -c " + shell_quote(shell_command);
  int status = 0;
  tmux("new-session -d -s lorvane -x " + std::to_string(options.cols) + " -y " +
           std::to_string(options.rows) + " " + shell_quote(command),
       &status);
  // started_ reflects only new-session's exit status, not whether the command in the pane
  // succeeded.
  started_ = status == 0;
}

TmuxSession::~TmuxSession() {
  tmux("kill-server");
  std::error_code error;
  std::filesystem::remove(config_path_, error);
}

std::string TmuxSession::tmux(const std::string& arguments, int* status) {
  return run("tmux -L " + socket_ + " -f " + shell_quote(config_path_) + " " + arguments, status);
}

void TmuxSession::send_keys(const std::string& keys) {
  tmux("send-keys -t lorvane " + shell_quote(keys));
}

void TmuxSession::send_bytes(const std::string& bytes) {
  std::string hex;
  // Room for a space, two hex digits and the terminator: byte 0x1B adds " 1b", and send-keys -H
  // turns each pair back into that byte.
  char digits[4];
  for (unsigned char byte : bytes) {
    std::snprintf(digits, sizeof digits, " %02x", byte);
    hex += digits;
  }
  tmux("send-keys -t lorvane -H" + hex);
}

void TmuxSession::paste(const std::string& text) {
  tmux("set-buffer -b lorvane -- " + shell_quote(text));
  // -p sends the text inside bracketed-paste marks only when the program asked for them; -d
  // deletes the buffer afterwards.
  tmux("paste-buffer -p -d -b lorvane -t lorvane");
}

void TmuxSession::resize(int rows, int cols) {
  tmux("resize-window -t lorvane -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

std::string TmuxSession::screen(bool escapes) {
  return tmux(std::string("capture-pane -p -t lorvane") + (escapes ? " -e" : ""));
}

// Row 0 is the first captured line; a row past the last line gives an empty string, and on the
// last line without a newline find returns npos, so substr takes the rest of the text.
std::string TmuxSession::row(int number) {
  const std::string text = screen();
  std::size_t start = 0;
  for (int i = 0; i < number; ++i) {
    start = text.find('\n', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  return text.substr(start, text.find('\n', start) - start);
}

std::string TmuxSession::pane_format(const std::string& format) {
  return trim(tmux("display-message -p -t lorvane " + shell_quote(format)));
}

std::string TmuxSession::program_pid() {
  const std::string shell = pane_format("#{pane_pid}");
  // The children file lists the shell's child process ids separated by spaces; only the first is
  // read, and an unreadable file or no child leaves the result empty.
  std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
  std::string child;
  children >> child;
  return child;
}

void TmuxSession::close_window() {
  tmux("kill-server");
}

// At most three presses, each followed by up to 4 s of waiting, so about 12 s in all before giving
// up.
bool TmuxSession::press_until(const std::string& keys, const std::string& text) {
  for (int tries = 0; tries < 3; ++tries) {
    send_keys(keys);
    if (wait_for_text(text, std::chrono::seconds(4))) return true;
  }
  return false;
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds limit) {
  return wait_until([&] { return screen().find(text) != std::string::npos; }, limit);
}

bool TmuxSession::wait_until(const std::function<bool()>& condition,
                             std::chrono::milliseconds limit) {
  // A steady clock keeps the deadline unaffected by wall-clock changes; the condition is tested
  // before the deadline, so a zero limit still succeeds if it already holds.
  const auto give_up = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace lorvane::e2e
