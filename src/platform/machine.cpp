/*
 * Keeps the key queue that the keyboard calls share. Each look at the keyboard first drops the
 * pasted keys at the head of the queue, then pumps input and drops pasted keys again.
 */
#include "platform/machine.h"

namespace lorvane::platform {

// The mouse driver pumps this machine's input before it reports.
Machine::Machine(bool mouse_installed) : mouse_(mouse_installed, [this] { pump_input(); }) {}

bool Machine::key_waiting() {
  drop_paste();
  if (!keys_.empty()) return true;
  pump_input();
  drop_paste();
  return !keys_.empty();
}

KeyCode Machine::read_key() {
  while (!key_waiting()) idle();
  const KeyCode code = keys_.front().code;
  keys_.pop_front();
  return code;
}

bool Machine::take_key(KeyCode code) {
  if (!key_waiting() || keys_.front().code != code) return false;
  keys_.pop_front();
  return true;
}

void Machine::drop_paste() {
  while (!paste_typed_ && !keys_.empty() && keys_.front().pasted) keys_.pop_front();
}

void Machine::run_end_hook() {
  if (end_hook_ran_) return;
  end_hook_ran_ = true;
  if (end_hook_) end_hook_();
}

}  // namespace lorvane::platform
