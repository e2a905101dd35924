#include "platform/machine.h"

namespace lorvane::platform {

Machine::Machine(bool mouse_installed) : mouse_(mouse_installed, [this] { pump_input(); }) {}

bool Machine::key_waiting() {
  if (!keys_.empty()) return true;
  pump_input();
  return !keys_.empty();
}

KeyCode Machine::read_key() {
  while (!key_waiting()) idle();
  const KeyCode code = keys_.front();
  keys_.pop_front();
  return code;
}

bool Machine::take_key(KeyCode code) {
  if (!key_waiting() || keys_.front() != code) return false;
  keys_.pop_front();
  return true;
}

void Machine::run_end_hook() {
  if (end_hook_ran_) return;
  end_hook_ran_ = true;
  if (end_hook_) end_hook_();
}

}  // namespace lorvane::platform
