/*
 * Draws the Quit pull-down at the right end of the menu bar with a highlight bar on Yes or No. It
 * waits for a key or a mouse button while the pointer is held inside the box. Its only results are
 * quit_answer and menu_bar_request, which the main loop reads to quit or to walk to a neighbouring
 * menu.
 */
#include "shell/quit_prompt.h"

#include "shell/program.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::shell {

namespace {

constexpr int yes_row = 7;
constexpr int no_row = 9;
constexpr std::uint8_t escape = 0x1B;

}  // namespace

void quit_prompt(Program& program) {
  ui::Kit& kit = program.kit;
  const SettingsRecord& settings = program.settings;
  // Set first, so an answer of Y, N or Esc leaves the code of the Quit menu itself, which names no
  // neighbour.
  program.run.menu_bar_request = menu_code::quit;
  ui::CursorKeeper cursor(kit);

  ui::set_window(kit.screen, 4, 56, 11, 79);
  kit.screen.text_attr = settings.attr_mark;
  ui::save_window(kit);
  ui::mouse_set_limits(kit, 448, 632, 56, 72);
  kit.screen.text_attr = settings.attr_normal;
  ui::draw_frame(kit);
  ui::put_text_at(kit, 4, 68, "\xBC          \xBA", settings.attr_normal);
  ui::set_window(kit.screen, 4, 57, 11, 79);
  ui::put_text_at(kit, 5, 57, "  Quit Lorvane?\r\r       [Y]es\r\r       [N]o", settings.attr_mark);

  bool on_yes = true;
  ui::paint_menu_row(kit, no_row, program.run.menu_attr);
  ui::paint_menu_row(kit, yes_row, settings.attr_highlight);
  // Buttons still held are waited out, so a press still down is not read as a choice below.
  ui::mouse_wait_release(kit);
  ui::mouse_show(kit);

  const auto move_bar = [&] {
    ui::paint_menu_row(kit, on_yes ? yes_row : no_row, program.run.menu_attr);
    on_yes = !on_yes;
    ui::paint_menu_row(kit, on_yes ? yes_row : no_row, settings.attr_highlight);
  };

  std::uint8_t answer = 0;
  const ui::WheelArrows wheel(kit);
  for (bool answered = false; !answered;) {
    if (kit.mouse.mouse_present != 0) {
      ui::mouse_poll(kit);
      if (kit.mouse.right_down == 1) {
        answer = 'N';
        break;
      }
      if (kit.mouse.left_down == 1) {
        // With the pointer held to x 448..632 and y 56..72, a left press on the left or right edge
        // walks to Help or View. Anywhere else, the top row answers Y and any other row answers
        // Esc.
        if (kit.mouse.mouse_x == 448) {
          program.run.menu_bar_request = menu_code::help;
        } else if (kit.mouse.mouse_x == 632) {
          program.run.menu_bar_request = menu_code::view;
        } else if (kit.mouse.mouse_y == 56) {
          answer = 'Y';
        } else {
          answer = escape;
        }
        break;
      }
    }
    if (!ui::key_ready(kit)) {
      kit.machine.idle();
      continue;
    }
    const platform::KeyCode key = ui::read_key(kit);
    const std::uint8_t ch = ui::to_upper(platform::key_char(key));
    answered = true;
    if (ch == escape || ch == 'Y' || ch == 'N') {
      answer = ch;
    } else if (ch == '\r') {
      // Enter takes the bar: on Yes it answers Y, on No it answers Esc.
      answer = on_yes ? 'Y' : escape;
    } else if (key == platform::key::right) {
      program.run.menu_bar_request = menu_code::view;
    } else if (key == platform::key::left) {
      program.run.menu_bar_request = menu_code::help;
    } else {
      // Other keys keep the loop going, and only up and down move the bar.
      answered = false;
      if (key == platform::key::down || key == platform::key::up) move_bar();
    }
  }

  // answer is still 0 when an arrow or an edge press walked on along the menu bar.
  program.shell.quit_answer = answer;
  ui::restore_window(kit);
  ui::mouse_limits_list(kit);
  ui::mouse_wait_release(kit);
}

}  // namespace lorvane::shell
