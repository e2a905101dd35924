#pragma once
// The test machine: a screen in memory, keys and mouse events scripted by name, a virtual clock
// in which delays and beeps pass at once but in order, drives C: and D: on temporary
// directories, captured device output and recorded beeps.
//
// A scenario starts the program on its own thread with `start`; the program runs until it waits
// for input with nothing left in the script (or ends). Then the test reads the screen, adds more
// input and calls `settle` to let the program run on. Code run without `start` (a unit test of a
// prompt) gets the scripted input the same way; waiting with nothing scripted throws
// `InputExhausted` there. Input added while a scenario runs reaches the program at `settle`.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/machine.h"

namespace lorvane::platform {

struct InputExhausted : std::runtime_error {
  InputExhausted() : std::runtime_error("the program waits for input and the script is empty") {}
};

struct TestMachineOptions {
  bool colour = true;
  bool mouse = true;
  std::string drive_letters = "CD";  // each letter gets its own temporary directory
  // Bytes a drive's files may hold together, by letter; a write beyond it is cut short as on a
  // full disk.
  std::map<char, std::uint64_t> byte_limits;
  DosDate date{2026, 12, 13, 0};
  DosTime time{10, 0, 0, 0};
};

struct RecordedTone {
  std::uint16_t timer_count;
  std::chrono::microseconds duration;
};

class TestMachine : public Machine {
 public:
  explicit TestMachine(TestMachineOptions options = {});
  ~TestMachine() override;

  // Drives and files.
  std::string drive_root(char letter) const;
  // Writes a file below a drive root, making its directories; `relative` uses '/'.
  void write_file(char drive, const std::string& relative, std::string_view contents);
  std::string read_file(char drive, const std::string& relative) const;
  bool file_exists(char drive, const std::string& relative) const;
  std::string config_directory() override;
  void set_config_directory(std::string directory) { config_directory_ = std::move(directory); }
  // Sets a file's modification time from DOS date and time.
  void set_file_stamp(char drive, const std::string& relative, DosDate date, DosTime time);

  // The script. Untimed steps are delivered one at a time when the program waits; a step with a
  // delay is delivered once that much virtual time has passed since the step before it.
  void press(std::string_view key_name);  // "Enter", "Alt-P", "F5", "y"...
  void press(KeyCode code);
  void type(std::string_view text);  // every character as its key
  // Bytes as a UTF-8 terminal sends them, decoded as the terminal machine decodes them: keys,
  // pasted text and mouse reports each become a step.
  void receive(std::string_view bytes);
  void mouse_move(int row, int col);
  void mouse_down(int row, int col, int button = 0);
  void mouse_up(int button = 0, int after_hundredths = 0);
  void click(int row, int col, int button = 0);
  // Holds a button on a cell for that much virtual time, then lets go.
  void hold(int row, int col, int button, int hundredths);
  // Turns the wheel: positive notches towards the user.
  void wheel(int notches);
  // Lets that much virtual time pass at this point of the script.
  void pause(int hundredths);
  // Puts a key straight into the keyboard buffer (type-ahead).
  void type_ahead(KeyCode code) { push_key(code); }
  bool script_empty() const;

  // Ends the program from outside, as a closed terminal or SIGTERM does: its end hook runs at its
  // next look at the keyboard or wait, then it stops (`settle` waits for that).
  void end_from_outside();

  // Scenarios.
  void start(std::function<void()> program);
  void settle();
  bool program_finished() const;

  // The screen.
  // Code page 437 bytes; a cell holding another character gives it as UTF-8, the right half of a
  // wide one nothing.
  std::string text(int row, int col, int length) const;
  std::uint8_t ch(int row, int col) const { return video().at(row, col).ch; }
  std::uint8_t attr(int row, int col) const { return video().at(row, col).attr; }
  std::string screen_dump() const;  // the 25 rows, readable, for failure messages

  // What the program did.
  const std::vector<BeepKind>& beeps() const { return beeps_; }
  const std::vector<RecordedTone>& tones() const { return tones_; }
  std::string device_output(DeviceName device) const;
  int device_jobs(DeviceName device) const;
  void set_device_missing(DeviceName device, bool missing);
  // The device takes every write but fails the job as it is closed (a print queue that refuses
  // the finished document).
  void set_device_refusing_at_close(DeviceName device, bool refusing);
  // The print queues the machine lists. A queue that takes jobs keeps what is printed on it for
  // queue_output; one that does not fails the open with its reason.
  void set_printer_queues(std::vector<PrinterQueue> queues);
  std::string queue_output(const std::string& queue) const;
  int queue_jobs(const std::string& queue) const;
  // The print server never answers: every call that asks it in the program's thread (the queue
  // list, opening a printer port or a queue) would hold the program, and is counted and fails as
  // one given up; a question asked in the background waits. Made to speak again, it answers that
  // question with the queues set. Set or changed while the program waits.
  void set_print_server_silent(bool silent);
  int print_server_waits() const;
  // The format the last job on the queue was opened with.
  QueueFormat queue_job_format(const std::string& queue) const;
  std::chrono::microseconds elapsed() const { return now_; }

  // Machine.
  AdapterAnswers adapter() const override;
  DosDate date() override;
  DosTime time_of_day() override;
  void sleep(std::chrono::microseconds duration) override;
  void tone(std::uint16_t timer_count, std::chrono::microseconds duration) override;
  void bell(BeepKind kind) override;
  void idle() override;

 protected:
  void pump_input() override;

 private:
  struct Step;
  class CaptureDevices;
  struct Halted {};

  void add_step(Step step);
  bool deliver_due_step(bool waiting);
  void apply(const Step& step);
  void check_halt();
  void update_quiet();  // with the lock held
  // Hundredths since the start time's whole second.
  long long elapsed_centis() const;

  TestMachineOptions options_;
  std::string temp_root_;
  std::map<char, std::string> drive_roots_;
  std::string config_directory_;
  std::unique_ptr<CaptureDevices> devices_;
  std::chrono::microseconds now_{0};
  std::chrono::microseconds last_delivery_{0};
  std::vector<BeepKind> beeps_;
  std::vector<RecordedTone> tones_;

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Step> script_;
  std::deque<Step> staged_;  // added while the program runs; released by settle
  std::thread program_thread_;
  std::thread::id program_thread_id_;
  bool program_running_ = false;
  bool program_waiting_ = false;
  bool halt_ = false;
  bool end_requested_ = false;
  bool ending_ = false;
  // Nothing scripted and no halt: a poll has nothing to do (changed under the mutex).
  std::atomic<bool> quiet_{true};
  std::string program_error_;
};

}  // namespace lorvane::platform
