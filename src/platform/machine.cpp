#include "platform/machine.h"

namespace lorvane::platform {

Machine::Machine(bool mouse_installed) : mouse_(mouse_installed, [this] { pump_input(); }) {}

bool Machine::key_waiting() {
  if (!key_buffer_empty()) return true;
  pump_input();
  return !key_buffer_empty();
}

KeyCode Machine::read_key() {
  while (!key_waiting()) idle();
  const KeyCode code = key_buffer_[key_head_];
  key_head_ = (key_head_ + 1) % key_buffer_size;
  return code;
}

void Machine::push_key(KeyCode code) {
  const int next = (key_tail_ + 1) % key_buffer_size;
  if (next == key_head_) return;
  key_buffer_[key_tail_] = code;
  key_tail_ = next;
}

}  // namespace lorvane::platform
