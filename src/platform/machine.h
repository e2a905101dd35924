#pragma once
// The machine the program runs on: what the PC, its BIOS, DOS, the mouse driver, the timer and
// the speaker gave it. Two machines implement it: the terminal machine (a real terminal, the real
// file system, printers through CUPS) and the test machine (all in memory, scripted input).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/dos/dos.h"
#include "platform/keys.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"

namespace lorvane::platform {

enum class BeepKind : std::uint8_t { normal = 1, warning = 2 };

// The BIOS data area words the program reads.
struct BiosData {
  std::uint16_t equipment_word = 0x0020;  // bits 4-5: 10b colour 80x25, 11b monochrome
  std::uint16_t crt_base_port = 0x3D4;
  std::uint16_t keyboard_flags = 0;
};

class Machine : public DateClock {
 public:
  ~Machine() override = default;
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Video memory and the BIOS video services.
  Video& video() { return video_; }
  const Video& video() const { return video_; }
  virtual AdapterAnswers adapter() const = 0;
  BiosData& bios() { return bios_; }

  // Keyboard: BIOS 01h (cheap enough to call after every formatted byte) and 00h.
  bool key_waiting();
  // Waits (through `idle`) until a key is there.
  KeyCode read_key();
  // Takes the next key when it is `code`; any other stays where it is.
  bool take_key(KeyCode code);
  // Pasted text is typed only where text is entered: while on, pasted characters come as keys;
  // otherwise each is dropped as it comes up, so that no paste runs a command.
  void set_paste_typed(bool on) { paste_typed_ = on; }
  bool paste_typed() const { return paste_typed_; }

  MouseDriver& mouse() { return mouse_; }

  // Sound and waiting (the clock is the base's).
  virtual void sleep(std::chrono::microseconds duration) = 0;
  virtual void tone(std::uint16_t timer_count, std::chrono::microseconds duration) = 0;
  virtual void bell(BeepKind kind) = 0;
  // Called by every loop that waits for the user when nothing is pending: returns when input
  // may have arrived or a few milliseconds have passed, without using the processor.
  virtual void idle() = 0;
  // Makes what was drawn visible now (the terminal machine also does this at every wait).
  virtual void present() {}

  Dos& dos() { return *dos_; }
  // Directory of the configuration files, ending in '/'; created when first needed.
  virtual std::string config_directory() = 0;

  // What the program must do before it is ended from outside (the terminal went away, SIGHUP,
  // SIGTERM): the machine runs it once, at a look at the keyboard or a wait, then ends the
  // process. An empty hook: nothing to do.
  void set_end_hook(std::function<void()> hook) { end_hook_ = std::move(hook); }
  // What the program does while a call of its own thread waits on the network (a print server
  // slow to answer): it may show the wait, and give it up by answering false. The machine acts
  // on its own ending before it asks.
  void set_network_wait_hook(NetworkWaitHook hook) { network_wait_hook_ = std::move(hook); }

 protected:
  explicit Machine(bool mouse_installed);
  // Moves input that has arrived into the key queue and the mouse driver.
  virtual void pump_input() = 0;
  // Appends a key to the keyboard buffer. The PC's held 15 keys and dropped the rest; this one
  // keeps every key, so that typed input is never lost.
  void push_key(KeyCode code) { keys_.push_back({code, false}); }
  // Appends a character of pasted text (a key that types it).
  void push_pasted(KeyCode code) { keys_.push_back({code, true}); }
  std::size_t keys_buffered() const { return keys_.size(); }
  void set_dos(std::unique_ptr<Dos> dos) { dos_ = std::move(dos); }
  // Runs the end hook the first time only.
  void run_end_hook();
  bool network_wait(const NetworkWait& wait) {
    return !network_wait_hook_ || network_wait_hook_(wait);
  }

 private:
  Video video_;
  BiosData bios_;
  MouseDriver mouse_;
  std::unique_ptr<Dos> dos_;
  struct BufferedKey {
    KeyCode code;
    bool pasted;
  };
  // Drops the pasted characters at the head of the buffer unless pasted text is typed.
  void drop_paste();

  std::deque<BufferedKey> keys_;
  bool paste_typed_ = false;
  std::function<void()> end_hook_;
  NetworkWaitHook network_wait_hook_;
  bool end_hook_ran_ = false;
};

}  // namespace lorvane::platform
