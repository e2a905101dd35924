/*
 * Installs a hook on the machine's network waits that lasts for the whole run. After a print
 * server has kept the program waiting for a second, the hook shows a box counting the seconds, and
 * Esc gives the wait up. A shared WaitBox carries the state from one call of the hook to the next.
 * show saves the area under the box on its first call, and hide restores that area when the wait
 * is over.
 */
#include "printmenu/server_wait.h"

#include <chrono>
#include <memory>
#include <string>

#include "printmenu/context.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

// A server that answers within this is not worth a box that would only flicker.
constexpr auto shown_after = std::chrono::seconds(1);
constexpr int box_top = 11;
constexpr int box_left = 14;
constexpr int box_bottom = 13;
constexpr int box_right = 65;

struct WaitBox {
  bool shown = false;
  bool saved = false;  // the cells beneath are on the save stack
  long seconds = -1;   // the count on the screen
};

void show(Context& p, WaitBox& box, long seconds) {
  ui::Kit& kit = p.kit;
  const ui::CursorKeeper cursor(kit);
  const ui::WindowKeeper window(kit);
  if (!box.shown) {
    box.shown = true;
    kit.screen.text_attr = p.settings.attr_normal;
    ui::set_window(kit.screen, box_top, box_left, box_bottom, box_right);
    box.saved = ui::save_window(kit);
    ui::draw_frame(kit);
  }
  // The hook may be called often; the text is rewritten only when the whole-second count changes.
  if (seconds == box.seconds) return;
  box.seconds = seconds;
  const std::string text = "Waiting for the print server: " + std::to_string(seconds) + " s";
  clear_area(kit, box_top + 1, box_left + 1, box_top + 1, box_right - 1, p.settings.attr_normal);
  ui::put_text_at(kit, box_top + 1, box_left + 2, text, p.settings.attr_normal);
  ui::put_text_at(kit, box_top + 1, box_right - 15,
                  "[\x01"
                  "Esc] Give up",
                  p.settings.attr_normal);
  kit.machine.present();
}

void hide(Context& p, WaitBox& box) {
  ui::Kit& kit = p.kit;
  const ui::CursorKeeper cursor(kit);
  const ui::WindowKeeper window(kit);
  if (box.saved) ui::restore_window(kit);
  // The box is reset so that the next wait opens and saves the area afresh.
  box = {};
  kit.machine.present();
}

}  // namespace

void show_print_server_waits(Context& p) {
  auto box = std::make_shared<WaitBox>();
  p.machine.set_network_wait_hook([&p, box](const platform::NetworkWait& wait) {
    if (wait.over) {
      if (box->shown) hide(p, *box);
      return true;
    }
    if (wait.waited < shown_after) return true;
    show(p, *box,
         static_cast<long>(std::chrono::duration_cast<std::chrono::seconds>(wait.waited).count()));
    // A false return, when Esc is taken, gives the wait up; true keeps waiting.
    return !p.machine.take_key(platform::key::escape);
  });
}

}  // namespace lorvane::printmenu
