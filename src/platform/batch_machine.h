#pragma once
// The batch machine: the program's PC without a screen or keyboard, for printing from the
// command line. DOS runs on the real file system with drive C: as the root directory and the
// current directory as its own; the clock is the local clock; no key is ever pressed. Nothing
// here touches the terminal, so it runs without $TERM and with every output redirected.

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "platform/machine.h"

namespace lorvane::platform {

class BatchMachine final : public Machine {
 public:
  // `devices`: the printers and ports behind DOS device names and queue names.
  explicit BatchMachine(std::unique_ptr<DeviceBackend> devices);
  ~BatchMachine() override;

  AdapterAnswers adapter() const override;
  DosDate date() override;
  DosTime time_of_day() override;
  void sleep(std::chrono::microseconds duration) override;
  void tone(std::uint16_t timer_count, std::chrono::microseconds duration) override;
  void bell(BeepKind kind) override;
  void idle() override;
  std::string config_directory() override;

 protected:
  void pump_input() override {}

 private:
  std::unique_ptr<DeviceBackend> devices_;
  std::string config_directory_;
};

// True when standard error goes to a terminal (a person watches: progress may be shown).
bool standard_error_is_terminal();
// True when standard input comes from a terminal (a person would have to type the text).
bool standard_input_is_terminal();
// True when standard output goes to a terminal.
bool standard_output_is_terminal();

// Files the command makes for a while (standard input kept, a PDF being made): when a signal
// ends the command while a batch machine runs (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, and
// the others that end a process unless the caller ignores them), they are removed (files, or
// directories once empty, the last named first) before the process ends by the signal. At
// most a few at a time; `forget_on_interrupt` once the command removed or kept one itself.
void remove_on_interrupt(const std::string& path);
void forget_on_interrupt(const std::string& path);

// Runs `make` with those signals held back and enters the path it returns (none when empty) for
// removal, so that no signal comes between a file made and its entry.
void make_removable(const std::function<std::string()>& make);

// A private directory (0700 from the start, a new random name after `prefix`) in `parent`,
// already to be removed on an interrupt when it is returned; empty when none could be made.
std::string make_removable_directory(const std::string& parent, const std::string& prefix);

}  // namespace lorvane::platform
