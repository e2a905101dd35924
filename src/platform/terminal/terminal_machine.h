#pragma once
// The terminal machine: the program's PC on a real terminal. Video memory is drawn through
// ncursesw, keys and mouse reports are read raw from the terminal, the clock is the local clock,
// DOS runs on the real file system with drive C: as the root directory.
//
// The terminal is put back as it was on every way out: when the machine is destroyed, at exit(),
// on SIGTERM, SIGHUP, SIGINT and SIGQUIT, on a crash that can be caught (the signal is raised
// again afterwards), and around a suspend (SIGTSTP, then SIGCONT redraws). SIGHUP, SIGTERM and
// the end of the terminal's input run the end hook first, at the machine's next look at the
// terminal (within the end grace, or the process ends without it). A print server's waits in the
// program's thread look at the terminal too, so the hook runs whatever the program waits on.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/terminal/input_decoder.h"
#include "platform/terminal/terminal_screen.h"

namespace lorvane::platform {

struct TerminalOptions {
  int input_fd = 0;
  int output_fd = 1;
  std::string term;  // terminal type; empty takes $TERM
  bool mouse = true;
  // Install the signal handlers that put the terminal back, and end the process when the
  // terminal goes away (one machine per process).
  bool handle_signals = true;
  std::unique_ptr<DeviceBackend> devices;  // the printers and ports behind DOS device names
  std::string working_directory;           // drive C:'s start directory; empty: the process's
  // After SIGHUP or SIGTERM, how long the program has to come and look before it is ended
  // without its end hook.
  std::chrono::milliseconds end_grace{3000};
  // The longest an idle wait sleeps when nothing happens; none: until something does. A caller
  // that calls `idle` to let time pass (a test's timed loop) sets one.
  std::optional<std::chrono::milliseconds> idle_limit;
};

class TerminalMachine final : public Machine {
 public:
  // Takes over the terminal; null with `error` set when it cannot (no terminal, unknown type).
  // The character set is the one the current locale (LC_CTYPE) names.
  static std::unique_ptr<TerminalMachine> open(TerminalOptions options, std::string& error);
  ~TerminalMachine() override;

  AdapterAnswers adapter() const override;
  DosDate date() override;
  DosTime time_of_day() override;
  void sleep(std::chrono::microseconds duration) override;
  void tone(std::uint16_t timer_count, std::chrono::microseconds duration) override;
  void bell(BeepKind kind) override;
  void idle() override;
  void present() override;
  std::string config_directory() override;

  // Lines telling why the program does not start in the directory it was started in; empty
  // when it does.
  const std::string& start_notice() const { return start_notice_; }

  // What went to the terminal so far.
  OutputCounters output_counters() const { return screen_->counters(); }

 protected:
  void pump_input() override;

 private:
  struct Setup;
  explicit TerminalMachine(Setup&& setup);

  // Reads what the terminal sent, acts on signals, and renders when a frame is due.
  void look_at_terminal(std::chrono::steady_clock::time_point now);
  void read_input(std::chrono::steady_clock::time_point now);
  // Applies the events in order; those held back for a later look stay in `events`.
  void apply(std::vector<InputEvent>& events);
  void handle_signals();
  // Copies what puts the terminal back where the signal handlers find it.
  void arm_signal_state();
  // Runs the end hook, puts the terminal back and ends the process by the signal (returns only
  // when called again from within the hook).
  void end_from_outside(int number);
  void suspend();
  void resume();
  void render();

  TerminalOptions options_;
  std::unique_ptr<TerminalScreen> screen_;
  std::unique_ptr<DeviceBackend> devices_;
  InputDecoder decoder_;
  std::vector<InputEvent> events_;
  struct Modes;
  std::unique_ptr<Modes> modes_;  // the terminal's modes as the shell had them and as we set them
  bool colour_;
  bool input_closed_ = false;
  bool ending_ = false;
  // A pipe whose read end ends an idle wait: written by signal handlers and by the print
  // server's thread when its answer has come.
  int wake_read_ = -1;
  int wake_write_ = -1;
  std::string config_directory_;
  std::string start_notice_;
  std::chrono::steady_clock::time_point last_look_{};
  std::chrono::steady_clock::time_point last_input_{};
  std::chrono::steady_clock::time_point last_frame_{};
};

}  // namespace lorvane::platform
