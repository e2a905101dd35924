/*
 * Runs the file screen's command loop: each pass rebuilds the screen from a fresh directory scan,
 * then waits for commands and hands each one to the pull-down menus. A menu may ask, through
 * menu_bar_request, to walk on to its left or right neighbour. open_menus follows these walks
 * through the menu_walks table until no menu is left open. Each handler returns a Next value that
 * decides whether the loop waits for the next command, rebuilds the screen or quits. The run
 * record's request flags (rescan, refresh, print range, menu bar) are how the screens called from
 * here report back to the loop.
 */
#include "shell/main_loop.h"

#include <array>

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "fileops/file_ops.h"
#include "help/colour_setup.h"
#include "help/help_screens.h"
#include "help/info_screen.h"
#include "printer/printer_list_screen.h"
#include "printmenu/inspect.h"
#include "printmenu/output_device.h"
#include "printmenu/page_preview.h"
#include "printmenu/print_menu.h"
#include "printmenu/print_options.h"
#include "printmenu/print_screens.h"
#include "settings/settings_screens.h"
#include "shell/program.h"
#include "shell/quit_prompt.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "viewer/viewer.h"

namespace lorvane::shell {

namespace {

// One menu's place on the menu bar: the request code that walks left and the menu it opens, and
// the same for the right.
struct MenuWalk {
  Menu menu;
  std::uint8_t left_code;
  Menu left;
  std::uint8_t right_code;
  Menu right;
};

// The walk is circular, with View's left being Quit and Quit's right being View. One code can mean
// opposite walks by context: file_from_drive closes File to open Drive, yet closes Drive to open
// File.
constexpr std::array<MenuWalk, 8> menu_walks = {{
    {Menu::view, menu_code::quit, Menu::quit, menu_code::print, Menu::print},
    {Menu::print, menu_code::view, Menu::view, menu_code::file, Menu::file},
    {Menu::file, menu_code::print, Menu::print, menu_code::file_from_drive, Menu::drive},
    {Menu::drive, menu_code::file_from_drive, Menu::file, menu_code::dir, Menu::dir},
    {Menu::dir, menu_code::drive, Menu::drive, menu_code::set, Menu::set},
    {Menu::set, menu_code::dir, Menu::dir, menu_code::help, Menu::help},
    {Menu::help, menu_code::set, Menu::set, menu_code::quit, Menu::quit},
    {Menu::quit, menu_code::help, Menu::help, menu_code::view, Menu::view},
}};

// What the main loop does after a command.
enum class Next : std::uint8_t { command_wait, follow_request, rebuild, quit };

// Maps the file screen's command key to the menu it opens; any other key gives Menu::none, which
// open_menus treats as nothing to open.
Menu menu_for_command(std::uint8_t command) {
  switch (command) {
    case 'V':
      return Menu::view;
    case 'P':
      return Menu::print;
    case 'F':
      return Menu::file;
    case 'X':
      return Menu::drive;
    case 'D':
      return Menu::dir;
    case 'S':
      return Menu::set;
    case 'H':
      return Menu::help;
    case 0x1B:
      return Menu::quit;
    default:
      return Menu::none;
  }
}

// Prints the file under the cursor into a new text file.
void redirect(Program& program) {
  // Only entries of the file kind are printed into a file; anything else gets the not-a-text-file
  // notice.
  if (browser::entry_kind(program) == browser::EntryKind::file) {
    printmenu::redirect_to_file(program);
  } else {
    printmenu::show_not_text_file(program);
  }
}

// The print menu, and the print or the redirect it chose.
Next run_print_menu(Program& program) {
  printmenu::print_menu(program);
  // A print or a redirect ends the menu walk; any other choice leaves menu_bar_request to decide
  // whether a neighbour opens.
  switch (program.print_menu.print_menu_choice) {
    case printmenu::menu_choice::print:
      printmenu::run_print(program);
      return Next::command_wait;
    case printmenu::menu_choice::redirect:
      redirect(program);
      return Next::command_wait;
    default:
      return Next::follow_request;
  }
}

// The File menu and the copy, move or delete it chose.
Next run_file_menu(Program& program) {
  fileops::FileOpsState& ops = program.file_ops;
  fileops::file_menu(program);
  // A copy runs before any delete, and a disk-full stop is reported before the title line is
  // redrawn.
  if (ops.copy_requested) {
    fileops::copy_tagged(program);
    if (ops.ran_out_of_space) fileops::show_disk_full(program);
    browser::draw_title_line(program);
  }
  // Only a delete forces a rebuild with a fresh scan; otherwise the menu bar request is followed.
  if (ops.delete_requested) {
    fileops::delete_tagged(program);
    return Next::rebuild;
  }
  return Next::follow_request;
}

Next run_menu(Program& program, Menu menu) {
  switch (menu) {
    case Menu::quit:
      quit_prompt(program);
      // quit_prompt leaves menu_bar_request at menu_code::quit unless the user walked on. An
      // answer of N or Esc therefore matches neither of Quit's neighbours, and the walk ends in
      // the command wait.
      return program.shell.quit_answer == 'Y' ? Next::quit : Next::follow_request;
    case Menu::drive:
      browser::drive_menu(program);
      // A new drive, an entered path or a set refresh request needs the whole screen rebuilt;
      // otherwise the request on the menu bar is followed.
      return program.drives.drive_chosen ? Next::rebuild : Next::follow_request;
    case Menu::view:
      viewer::view_menu(program);
      // Only the view_now request views the file; after the viewer, the file screen skips its sort
      // message.
      if (program.run.menu_bar_request != menu_code::view_now) return Next::follow_request;
      viewer::view_file(program);
      program.file_screen_state.skip_sort_message = true;
      return Next::command_wait;
    case Menu::print:
      return run_print_menu(program);
    case Menu::file:
      return run_file_menu(program);
    case Menu::set:
      settings::settings_menu(program);
      return program.run.refresh_request ? Next::rebuild : Next::follow_request;
    case Menu::help:
      help::help_menu(program);
      return Next::follow_request;
    case Menu::dir:
      browser::dir_menu(program);
      return program.drives.path_entered ? Next::rebuild : Next::follow_request;
    default:
      // Menus whose screens are not part of the program yet do nothing.
      return Next::command_wait;
  }
}

// Opens the menu and walks on along the menu bar as long as the user asks.
Next open_menus(Program& program, Menu menu) {
  while (menu != Menu::none) {
    // Cleared before each menu, so a code left by the menu before cannot walk on from this one.
    program.run.menu_bar_request = menu_code::none;
    const Next next = run_menu(program, menu);
    if (next != Next::follow_request) return next;
    // Menu::none here, as after a menu closed without a walk, ends the loop in the command wait.
    menu = neighbour_menu(menu, program.run.menu_bar_request);
  }
  return Next::command_wait;
}

Next dispatch(Program& program, std::uint8_t command) {
  // Enter first shows the entry's details, then opens View for a file and Dir for anything else.
  if (command == '\r') {
    browser::show_entry_info(program);
    const browser::EntryKind kind = browser::entry_kind(program);
    return open_menus(program, kind == browser::EntryKind::file ? Menu::view : Menu::dir);
  }
  if (command == 'R') {
    redirect(program);
    return Next::command_wait;
  }
  return open_menus(program, menu_for_command(command));
}

// The whole file screen from a fresh scan of the current directory.
void rebuild(Program& program) {
  ui::Kit& kit = program.kit;
  // Repeated until a scan succeeds; each try clears rescan_request and the whole screen and draws
  // the frame over rows 0 to 2.
  for (;;) {
    program.run.rescan_request = false;
    program.run.menu_attr = program.settings.attr_mark;
    ui::mouse_hide(kit);
    ui::set_window(kit.screen, 0, 0, 24, 79);
    kit.screen.text_attr = program.settings.attr_normal;
    ui::clear_window(kit);
    ui::set_window(kit.screen, 0, 0, 2, 79);
    ui::draw_frame(kit);
    if (browser::scan_directory(program)) break;
  }
  browser::sort_list(program, browser::SortRun::files);
  browser::show_first_page(program);
  // The command-line file is shown only once; clearing it keeps later rebuilds at the first page.
  if (!program.shell.start_file.empty()) {
    browser::show_page_with(program, program.shell.start_file);
    program.shell.start_file.clear();
  }
  // The cursor position left by the page display is put back after the drawing below.
  const browser::SlotPosition bar{kit.screen.cursor_row, kit.screen.cursor_col};
  browser::draw_cursor_bar(program, program.settings.attr_cursor);
  browser::draw_menu_and_status(program);
  browser::draw_title_line(program);
  kit.screen.cursor_row = bar.row;
  kit.screen.cursor_col = bar.col;
  // The pointer is limited to the list, and its place there becomes where the next command wait
  // starts from.
  ui::mouse_limits_list(kit);
  ui::mouse_poll(kit);
  program.shell.restore_mouse_x = kit.mouse.mouse_x;
  program.shell.restore_mouse_y = kit.mouse.mouse_y;
  ui::mouse_show(kit);
}

}  // namespace

// Looks up the closed menu's row and compares the request with its two codes; a request matching
// neither gives Menu::none. Example: closing Set with menu_code::help opens Help.
Menu neighbour_menu(Menu closed, std::uint8_t request) {
  for (const MenuWalk& walk : menu_walks) {
    if (walk.menu != closed) continue;
    if (request == walk.left_code) return walk.left;
    if (request == walk.right_code) return walk.right;
  }
  return Menu::none;
}

// The file screen calls this for keys that open a screen over it; each case runs that screen and
// returns, with no result for the file screen.
void open_from_file_screen(Program& program, browser::Open what) {
  switch (what) {
    case browser::Open::inspection:
      printmenu::inspect_file(program);
      return;
    case browser::Open::device_reselect:
      printmenu::reselect_device(program);
      return;
    case browser::Open::print_options:
      printmenu::print_options(program);
      return;
    case browser::Open::page_preview:
      printmenu::preview_pages(program);
      return;
    case browser::Open::ctrl_keys:
      help::show_key_screen(program, help::KeyScreen::ctrl_keys);
      return;
    case browser::Open::alt_keys:
      help::show_key_screen(program, help::KeyScreen::alt_keys);
      return;
    case browser::Open::mouse_keys:
      help::show_key_screen(program, help::KeyScreen::mouse_keys);
      return;
    case browser::Open::information:
      help::show_info(program);
      return;
    case browser::Open::colour_setup:
      help::colour_setup(program);
      return;
    case browser::Open::printer_list:
      printer::install_printer(program);
      return;
    case browser::Open::delete_entry:
      fileops::delete_entry(program);
      return;
    case browser::Open::rename_entry:
      fileops::rename_entry(program);
      return;
    case browser::Open::make_directory:
      fileops::make_directory(program);
      return;
  }
}

void main_loop(Program& program) {
  ui::Kit& kit = program.kit;
  for (;;) {
    rebuild(program);
    for (;;) {
      // A rescan asked for by the last command leaves for a rebuild before the next wait.
      if (program.run.rescan_request) break;
      // Per-command requests are cleared, so only the coming command's screens can set them.
      program.run.refresh_request = false;
      program.run.print_range_request = false;
      // The pointer goes back to where it stood when the last command wait ended, and its place is
      // recorded again once this wait ends.
      kit.mouse.mouse_x = program.shell.restore_mouse_x;
      kit.mouse.mouse_y = program.shell.restore_mouse_y;
      ui::mouse_move_to(kit);
      ui::flush_keys(kit);
      const std::uint8_t command = browser::file_screen(
          program, [&program](browser::Open what) { open_from_file_screen(program, what); });
      program.shell.restore_mouse_x = kit.mouse.mouse_x;
      program.shell.restore_mouse_y = kit.mouse.mouse_y;
      // A print of a range runs at once, and the command key is not dispatched.
      if (program.run.print_range_request) {
        printmenu::run_print(program);
        continue;
      }
      // A refresh request drops the command and rebuilds the screen first.
      if (program.run.refresh_request) break;
      const Next next = dispatch(program, command);
      if (next == Next::quit) return;
      if (next == Next::rebuild) break;
    }
  }
}

}  // namespace lorvane::shell
