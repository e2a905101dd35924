/*
 * Shows a box of output devices: Lpt1 and Lpt2 with the queue on each port, the typed device name
 * with the queue it resolves to, then every queue the print server reported. DeviceList builds its
 * entries from the server's answer with make_entries and draws at most 16 of them under a
 * scrolling bar. It writes the picked entry into the settings through set_device_choice and
 * store_device_name. The answer may come while the box is open: run polls for it on each turn,
 * rebuilds the entries and reopens the box at the new size.
 */
#include "printmenu/device_list.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos/devices.h"
#include "printmenu/context.h"
#include "printmenu/output_device.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

using platform::PrinterQueue;
using platform::QueueState;

// Rows of the box: the top frame, then the hint row, then the entries. A click on the hint row
// pages up, and a click on the bottom frame row pages down.
constexpr int box_top = 5;
constexpr int hint_row = 6;
constexpr int first_row = 7;
constexpr int max_visible = 16;  // the box ends on row 23 at most
constexpr int box_left = 4;
constexpr int box_right = 75;
constexpr int label_col = 6;
constexpr int name_col = 11;
constexpr int name_width = 22;
constexpr int format_col = 34;  // "Raw" or "PDF", with '*' when chosen for the queue
constexpr int format_width = 5;
constexpr int state_col = 40;
constexpr int state_width = 13;
constexpr int reason_col = 54;
// 75 - 54 gives 21 cells for a queue's reason or an entry's note.
constexpr int reason_width = box_right - reason_col;
constexpr std::size_t stored_max = 40;  // the typed device name's room in the settings

// The literal is split after each \x01 so that the letter after it (E and F are hex digits) is not
// swallowed into the escape.
constexpr std::string_view hint =
    "[\x01"
    "Enter] choose  [\x01"
    "Esc] keep  [\x18\x19] move  [\x01"
    "F] Auto/Raw/PDF";

// Gives an empty view for a value outside the four listed states.
std::string_view state_text(QueueState state) {
  switch (state) {
    case QueueState::idle:
      return "idle";
    case QueueState::printing:
      return "printing";
    case QueueState::stopped:
      return "stopped";
    case QueueState::not_accepting:
      return "not accepting";
  }
  return {};
}

// For a non-queue entry, choice is what pick hands to set_device_choice: 0 and 1 for the ports,
// and the default 2 for the typed name. Entries with is_queue set are stored as the typed name
// instead.
struct Entry {
  std::string_view label;  // "Lpt1", "Lpt2", "Name"; empty for a queue
  std::string name;
  const PrinterQueue* queue = nullptr;  // whose state is shown
  std::string note;                     // shown where there is no queue
  std::uint8_t choice = 2;
  bool is_queue = false;
};

// The first queue reported for that port, or null.
const PrinterQueue* on_port(const std::vector<PrinterQueue>& queues, std::uint8_t port) {
  const auto found = std::find_if(queues.begin(), queues.end(),
                                  [port](const PrinterQueue& queue) { return queue.port == port; });
  return found != queues.end() ? &*found : nullptr;
}

// The queue a typed name prints on: a port's, or the one it names.
const PrinterQueue* typed_queue(const std::vector<PrinterQueue>& queues, const std::string& name) {
  // PRN and LPT1 lead to port 1's queue and LPT2 to port 2's. Any other recognised device gives
  // none. A name that is not a device is looked up as a queue name, matched on at most 40
  // characters.
  platform::DeviceName device{};
  if (platform::parse_device_name(name, device)) {
    if (device == platform::DeviceName::prn || device == platform::DeviceName::lpt1) {
      return on_port(queues, 1);
    }
    return device == platform::DeviceName::lpt2 ? on_port(queues, 2) : nullptr;
  }
  return platform::queue_named(queues, name, stored_max);
}

// The entries for the queues as the server gave them; none (the ports with `note`) before it
// has answered.
std::vector<Entry> make_entries(const SettingsRecord& settings,
                                const std::optional<platform::QueueAnswer>& answer) {
  // The empty static lets `queues` bind by reference either way. Entries point into
  // `answer->queues`, so they stay valid only while that answer lives.
  static const std::vector<PrinterQueue> none;
  const std::vector<PrinterQueue>& queues = answer ? answer->queues : none;
  std::vector<Entry> entries;
  for (const std::uint8_t port : {1, 2}) {
    Entry entry;
    entry.label = port == 1 ? "Lpt1" : "Lpt2";
    entry.choice = static_cast<std::uint8_t>(port - 1);
    entry.queue = on_port(queues, port);
    // The queue's name, "(none)" once the server answered with no queue on the port, and empty
    // while waiting.
    entry.name = entry.queue != nullptr ? entry.queue->name : answer ? "(none)" : "";
    // Only one note is shown: waiting comes first, then the server's failure when no queues came
    // back, then a missing queue on port 1.
    if (!answer) {
      entry.note = "asking the server";
    } else if (queues.empty()) {
      entry.note = answer->failure;
    } else if (port == 1 && entry.queue == nullptr) {
      entry.note = "no default printer";
    }
    entries.push_back(std::move(entry));
  }
  Entry typed;
  typed.label = "Name";
  typed.name = device_name_text(settings);
  typed.queue = typed_queue(queues, typed.name);
  entries.push_back(std::move(typed));
  for (const PrinterQueue& queue : queues) {
    Entry entry;
    entry.name = queue.name;
    entry.queue = &queue;
    entry.is_queue = true;
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The mouse moves 8 pixels per text row, and the division rounds up: y 56 gives row 7, and any y
// from 57 to 64 gives row 8. run places the pointer at row × 8, which maps back to that row.
int pointer_row(const ui::Kit& kit) {
  return (kit.mouse.mouse_y + 7) / 8;
}

class DeviceList {
 public:
  // Entry indexes 0, 1 and 2 match device_choice 0, 1 and 2, so the bar starts on the current
  // device. An answer the server already has is taken at once.
  explicit DeviceList(Context& p) : p_(p), kit_(p.kit) {
    bar_ = std::min<int>(p.settings.device_choice, 2);
    take(p.machine.dos().printer_queue_answer());
  }

  void run();

 private:
  // The list for the server's answer (none yet: the ports and the typed name only).
  void take(std::optional<platform::QueueAnswer> answer);
  void open();
  void draw();
  void draw_entry(int index, int row);
  void move_to(int index);
  // F: the next of Auto, Raw and PDF for the queue under the bar.
  void next_format();
  // Makes the entry the output device; false when a queue's name cannot be kept.
  bool pick(int index);
  void show_hint();

  Context& p_;
  ui::Kit& kit_;
  std::optional<platform::QueueAnswer> answer_;
  std::vector<Entry> entries_;
  int visible_ = 0;
  int bottom_ = 0;
  int bar_ = 0;
  int first_ = 0;
};

void DeviceList::take(std::optional<platform::QueueAnswer> answer) {
  answer_ = std::move(answer);
  // Built from the member answer_, not the parameter, because the entries keep pointers into its
  // queue vector.
  entries_ = make_entries(p_.settings, answer_);
  // There are always at least three entries (two ports and the name), so the clamps below never
  // get a negative bound.
  visible_ = std::min<int>(static_cast<int>(entries_.size()), max_visible);
  // bottom_ is the row of the lower frame, one below the last visible entry. With three entries it
  // is 7 + 3 = 10.
  bottom_ = first_row + visible_;
  bar_ = std::min<int>(bar_, static_cast<int>(entries_.size()) - 1);
  first_ = std::clamp(first_, 0, static_cast<int>(entries_.size()) - visible_);
}

void DeviceList::show_hint() {
  const ui::WindowKeeper window(kit_);
  clear_area(kit_, hint_row, box_left + 1, hint_row, box_right - 1, p_.run.menu_attr);
  ui::put_text_at(kit_, hint_row, label_col, hint, p_.run.menu_attr);
  // The marks in the right corner of the hint row and of the bottom frame row are redrawn on each
  // call, so each mark goes away once the view reaches that end.
  const bool above = first_ > 0;
  const bool below = first_ + visible_ < static_cast<int>(entries_.size());
  put_cell_at(kit_, hint_row, box_right - 2, above ? 0x1E : ' ', p_.run.menu_attr);
  put_cell_at(kit_, bottom_, box_right - 2, below ? 0x1F : 0xCD, p_.settings.attr_normal);
}

void DeviceList::draw_entry(int index, int row) {
  const std::uint8_t attr = p_.run.menu_attr;
  {
    const ui::WindowKeeper window(kit_);
    clear_area(kit_, row, box_left + 1, row, box_right - 1, attr);
  }
  const Entry& entry = entries_[index];
  put_plain_text(kit_, row, label_col, 4, entry.label, attr);
  put_plain_text(kit_, row, name_col, name_width, entry.name, attr);
  if (entry.queue != nullptr) {
    // The format is what jobs to the queue would use. The '*' shows that the queue's choice in the
    // text settings is not automatic.
    const platform::QueueFormat format = config::job_format(p_.text_settings, *entry.queue);
    std::string shown(format == platform::QueueFormat::pdf ? "PDF" : "Raw");
    if (config::queue_choice(p_.text_settings, entry.queue->name) !=
        config::QueueChoice::automatic) {
      shown += '*';
    }
    put_plain_text(kit_, row, format_col, format_width, shown, attr);
    put_plain_text(kit_, row, state_col, state_width, state_text(entry.queue->state), attr);
    put_plain_text(kit_, row, reason_col, reason_width, entry.queue->reason, attr);
  } else {
    put_plain_text(kit_, row, reason_col, reason_width, entry.note, attr);
  }
  if (index == bar_) {
    // The highlight is painted with the window narrowed to the box's inside, so the frame keeps
    // its colour.
    const ui::WindowKeeper window(kit_);
    kit_.screen.win_left = box_left + 1;
    kit_.screen.win_right = box_right;
    ui::paint_menu_row(kit_, row, p_.settings.attr_highlight);
  }
}

void DeviceList::draw() {
  ui::CursorKeeper keep(kit_);
  for (int i = 0; i < visible_; ++i) draw_entry(first_ + i, first_row + i);
  show_hint();
}

void DeviceList::move_to(int index) {
  const int count = static_cast<int>(entries_.size());
  // Scrolls just far enough to keep the bar visible. With 16 visible rows, first 0 and bar 16,
  // first becomes 1. The whole view is then redrawn.
  bar_ = std::clamp(index, 0, count - 1);
  if (bar_ < first_) first_ = bar_;
  if (bar_ >= first_ + visible_) first_ = bar_ - visible_ + 1;
  draw();
}

void DeviceList::next_format() {
  const PrinterQueue* queue = entries_[bar_].queue;
  // A port without a queue, or a typed name that resolves to none, has no queue to set a format
  // for.
  if (queue == nullptr) {
    ui::beep(kit_, ui::beep_warning);
    return;
  }
  config::TextSettings& settings = p_.text_settings;
  config::set_queue_choice(settings, queue->name,
                           config::next_queue_choice(config::queue_choice(settings, queue->name)));
  // The queue may stand behind other entries too (a port, the typed name).
  draw();
}

bool DeviceList::pick(int index) {
  const Entry& entry = entries_[index];
  SettingsRecord& settings = p_.settings;
  if (!entry.is_queue) {
    set_device_choice(settings, entry.choice);
    return true;
  }
  // A picked queue is kept as the typed device name with device choice 2, so later jobs reach it
  // through that name.
  std::string kept = entry.name;
  if (kept.size() > stored_max) {
    // The first 40 characters stand for the queue as long as no other queue begins with them.
    kept.resize(stored_max);
    // Entries with is_queue exist only when an answer was taken, so answer_ is set here. Returning
    // false keeps the list open.
    if (platform::queue_named(answer_->queues, kept, stored_max) != entry.queue) {
      ui::CursorKeeper keep(kit_);
      const ui::WindowKeeper window(kit_);
      clear_area(kit_, hint_row, box_left + 1, hint_row, box_right - 1, p_.run.menu_attr);
      ui::put_text_at(kit_, hint_row, label_col,
                      "Name too long: its first 40 characters fit another queue", 0x4E);
      ui::beep(kit_, ui::beep_warning);
      ui::delay(kit_, 90);
      show_hint();
      return false;
    }
  }
  store_device_name(settings, kept);
  set_device_choice(settings, 2);
  return true;
}

void DeviceList::open() {
  // The box's height follows bottom_, and move_to draws the entries and the bar. The mouse is held
  // to the box's inside, from the hint row to the bottom frame row, in 8-pixel units.
  open_box(kit_, box_top, box_left, bottom_, box_right, p_.run.menu_attr);
  kit_.screen.text_attr = p_.settings.attr_normal;
  ui::draw_frame(kit_);
  ui::put_text_at(kit_, box_top, label_col, " Output device ", p_.settings.attr_normal);
  move_to(bar_);
  ui::mouse_set_limits(kit_, (box_left + 1) * 8, (box_right - 1) * 8, hint_row * 8, bottom_ * 8);
}

void DeviceList::run() {
  ui::CursorKeeper keep(kit_);
  const ui::WindowKeeper window(kit_);
  // The pointer's limits and place are saved here and put back once the list closes.
  const ui::MouseState before = kit_.mouse;

  open();
  kit_.mouse.mouse_y = static_cast<std::uint16_t>((first_row + bar_ - first_) * 8);
  ui::mouse_move_to(kit_);
  ui::mouse_wait_release(kit_);

  for (;;) {
    // The queues come when the server answers, while the list takes keys.
    if (!answer_) {
      if (auto answer = p_.machine.dos().printer_queue_answer()) {
        // The old box is restored before open() draws one sized for the new entry count.
        ui::restore_window(kit_);
        take(std::move(answer));
        open();
        continue;
      }
    }
    const int count = static_cast<int>(entries_.size());
    platform::KeyCode key = 0;
    bool pressed = false;
    if (kit_.mouse.mouse_present != 0) {
      ui::mouse_poll(kit_);
      pressed = kit_.mouse.buttons_down != 0;
    }
    if (pressed) {
      // A press clears key_waiting so that the mouse branch below handles it instead of a key.
      kit_.keys.key_waiting = false;
    } else if (ui::key_ready(kit_)) {
      key = ui::read_key(kit_);
    } else {
      p_.machine.idle();
      continue;
    }
    if (!kit_.keys.key_waiting) {
      // The right button leaves the device as it was.
      if (kit_.mouse.right_down != 0) {
        ui::mouse_wait_release(kit_);
        break;
      }
      if (kit_.mouse.left_down != 1) {
        p_.machine.idle();
        continue;
      }
      ui::mouse_wait_release(kit_);
      const int row = pointer_row(kit_);
      if (row >= first_row && row < bottom_) {
        // A click on an entry picks it at once; if pick refuses, the list stays open.
        move_to(first_ + row - first_row);
        if (pick(bar_)) break;
      } else if (row == hint_row) {
        // Pages up: the bar moves to first_ - visible_, clamped at 0.
        move_to(first_ - visible_);
      } else if (row == bottom_) {
        // Pages down to the last row of the next page. With first 0 and 16 visible rows the bar
        // goes to 31, which scrolls the view to rows 16 through 31.
        move_to(first_ + 2 * visible_ - 1);
      }
      continue;
    }
    const std::uint8_t ch = platform::key_char(key);
    if (ch == 0x1B) break;
    if (ch == 0x0D) {
      if (pick(bar_)) break;
    } else if (ui::to_upper(ch) == 'F') {
      next_format();
    } else if (key == platform::key::down) {
      // Up and Down wrap around the ends; Page Up, Page Down, Home and End are clamped by move_to.
      move_to(bar_ + 1 < count ? bar_ + 1 : 0);
    } else if (key == platform::key::up) {
      move_to(bar_ > 0 ? bar_ - 1 : count - 1);
    } else if (key == platform::key::page_down) {
      move_to(bar_ + visible_);
    } else if (key == platform::key::page_up) {
      move_to(bar_ - visible_);
    } else if (key == platform::key::home) {
      move_to(0);
    } else if (key == platform::key::end) {
      move_to(count - 1);
    }
  }

  ui::restore_window(kit_);
  ui::mouse_set_limits(kit_, before.x_min, before.x_max, before.y_min, before.y_max);
  kit_.mouse.mouse_x = before.mouse_x;
  kit_.mouse.mouse_y = before.mouse_y;
  ui::mouse_move_to(kit_);
}

}  // namespace

void put_plain_text(ui::Kit& kit, int row, int col, int width, std::string_view text,
                    std::uint8_t attr) {
  const ui::WindowKeeper window(kit);
  kit.screen.text_attr = attr;
  // Two bytes per cell and 80 cells per row. Row 7, column 11 gives offset 1142, and put_cell
  // returns the offset of the next cell.
  unsigned offset = static_cast<unsigned>((row * 80 + col) * 2);
  std::size_t at = 0;
  for (int cells = 0; cells < width && at < text.size(); ++cells) {
    const auto byte = static_cast<std::uint8_t>(text[at++]);
    std::uint8_t shown = byte;
    if (byte >= 0x80) {
      shown = '?';
      // One cell for the whole of a UTF-8 sequence.
      while (at < text.size() && (static_cast<std::uint8_t>(text[at]) & 0xC0) == 0x80) ++at;
    } else if (byte < 0x20 || byte == 0x7F) {
      shown = '?';
    }
    offset = ui::put_cell(kit, shown, offset);
  }
}

bool send_job_as_pdf(Context& p, std::string_view queue) {
  // Asks for the queue list afresh rather than using an answer the device list held.
  const std::vector<PrinterQueue> queues = p.machine.dos().printer_queues();
  const PrinterQueue* const found = platform::queue_named(queues, queue, stored_max);
  return found != nullptr &&
         config::job_format(p.text_settings, *found) == platform::QueueFormat::pdf;
}

void choose_output_device(Context& p) {
  // Asking first lets the constructor find an answer if one is ready; otherwise run keeps polling
  // for it.
  p.machine.dos().ask_printer_queues();
  DeviceList(p).run();
}

}  // namespace lorvane::printmenu
