/*
 * Runs one session. start_up detects the screen, adapter and mouse, loads the settings over the
 * built-in defaults, and shows the first-run information and any start notice. main_loop then runs
 * the file screen, and exit_program restores the screen, directory and keyboard flags and writes
 * the settings. An end hook set in start_up saves the settings when the program is ended from
 * outside, and it is cleared once exit_program has saved them itself.
 */
#include "shell/run.h"

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "fileops/file_ops.h"
#include "help/info_screen.h"
#include "printer/printer_list_screen.h"
#include "printmenu/print_options.h"
#include "printmenu/server_wait.h"
#include "shell/config_failure.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "shell/title_screen.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::shell {

namespace {

// Selects the start drive and changes to the start directory (a warning beep when that fails).
void back_to_start_directory(Program& program) {
  browser::select_drive(program, program.run.start_drive);
  browser::change_to_start_dir(program);
}

// The machine's notice in the failure box's frame; waits for a key or a button.
void show_start_notice(Program& program, std::string_view notice) {
  constexpr int first_row = 9;
  constexpr int last_row = 15;
  constexpr int text_col = 9;
  constexpr std::size_t text_cells = 64;
  ui::Kit& kit = program.kit;
  ui::ScreenState& s = kit.screen;
  const SettingsRecord& settings = program.settings;
  ui::flush_keys(kit);
  ui::CursorKeeper keep_cursor(kit);
  s.text_attr = settings.attr_normal;
  ui::set_window(s, 7, 7, 18, 73);
  ui::save_window(kit);
  s.text_attr = settings.attr_highlight;
  ui::draw_frame(kit);
  ui::mouse_hide(kit);
  s.text_attr = settings.attr_normal;
  // Writes one notice line per row from 9 to 15, so at most seven lines show and the rest are
  // dropped, and each line over 64 cells keeps its end. Example: "a\nb\n" puts a on row 9, b on
  // row 10 and an empty line on row 11.
  int row = first_row;
  while (row <= last_row) {
    const std::size_t end = notice.find('\n');
    put_plain_line(kit, row++, text_col, notice.substr(0, end), text_cells);
    if (end == std::string_view::npos) break;
    notice.remove_prefix(end + 1);
  }
  ui::put_text_at(kit, 17, text_col, "Press a key.", settings.attr_normal);
  ui::mouse_show(kit);
  ui::wait_key(kit);
  ui::restore_window(kit);
}

}  // namespace

void start_up(Program& program, std::string_view start_notice) {
  ui::Kit& kit = program.kit;
  ui::detect_video(kit);
  help::detect_adapter(kit, program.info);
  ui::mouse_reset(kit);
  program.run.dos_version = program.machine.dos().version();
  program.shell.saved_keyboard_flags = program.machine.bios().keyboard_flags;
  config::build_config_path(program.config, program.machine, kit.screen.video_segment);
  ui::cursor_hide(kit);
  ui::clear_screen(kit);

  browser::get_current_drive(program);
  program.run.start_drive = program.drives.current_drive;
  browser::select_drive(program, program.run.start_drive);
  program.run.start_directory = browser::get_current_dir(program);

  if (!config::load_settings(program.config, program.settings)) {
    ui::beep(kit, ui::beep_warning);
    // A file that is there but unreadable is no first run: the built-in defaults as they are.
    if (!program.config.config_unreadable) {
      program.info.first_run_showing = true;
      help::show_info(program);
      program.info.first_run_showing = false;
      // A VGA colour score of 2 or more puts VGA colours into the new settings.
      if (program.info.vga_colour_score >= 2) help::set_vga_colours(program.settings);
    }
  }
  program.text_settings.path = config::text_settings_path(program.config.config_path);
  config::load_text_settings(program.text_settings);
  // Ended from outside from now on (the terminal closed, SIGHUP, SIGTERM), the program saves the
  // settings as its exit does.
  program.machine.set_end_hook([&program] {
    config::save_settings(program.config, program.kit);
    config::save_text_settings(program.text_settings);
  });
  printmenu::show_print_server_waits(program);
  ui::mouse_set_pointer(kit);
  browser::sort_message_for_mode(program.settings);
  back_to_start_directory(program);
  program.run.start_directory = browser::get_current_dir(program);
  if (program.settings.title_pause != 0) title_screen(program);
  if (!start_notice.empty()) show_start_notice(program, start_notice);
  ui::mouse_start(kit);
  ui::mouse_show(kit);
  help::HelpPageLinks& links = program.help_screens.links;
  // These callbacks hold program by reference, so they serve only while it lives.
  links.make_directory = [&program] { fileops::make_directory(program); };
  links.printer_list = [&program] { printer::install_printer(program); };
  links.print_options = [&program] { printmenu::print_options(program); };
  links.redraw_margins = [&program] { browser::draw_menu_and_status(program); };
}

void exit_program(Program& program) {
  ui::Kit& kit = program.kit;
  // The mouse is reset only when one was found.
  if (kit.mouse.mouse_present != 0) {
    ui::mouse_reset(kit);
    ui::mouse_hide(kit);
  }
  back_to_start_directory(program);
  ui::clear_screen(kit);
  ui::set_window(kit.screen, 1, 7, 20, 79);
  kit.screen.text_attr = 0x07;
  ui::clear_window(kit);
  kit.screen.cursor_row = 3;
  kit.screen.cursor_col = 7;
  // With any value but 1, the cursor is left at row 3, column 7 of the cleared area; with 1 the
  // whole screen is cleared and the cursor goes home.
  if (program.settings.clear_on_exit == 1) {
    ui::clear_screen(kit);
    kit.screen.cursor_row = 0;
    kit.screen.cursor_col = 0;
  }
  ui::set_cursor(kit);
  ui::cursor_show(kit);
  config::save_settings(program.config, kit);
  const bool text_settings_saved = config::save_text_settings(program.text_settings);
  // Cleared after the saves, so an end from outside from here on does not write the files again.
  program.machine.set_end_hook({});
  back_to_start_directory(program);
  // The keyboard flags read in start_up are put back.
  program.machine.bios().keyboard_flags = program.shell.saved_keyboard_flags;
  // A failed configuration save is reported first, and the text settings failure is shown only
  // when that save succeeded.
  if (program.config.config_save_failed) {
    show_config_failure(program.config, kit);
  } else if (!text_settings_saved) {
    // The same box, naming the file that could not be written.
    config::ConfigFile text_file;
    text_file.config_path = program.text_settings.path;
    // The warning beep that save_settings gives on its own failure is given here for the text
    // settings file.
    ui::beep(kit, ui::beep_warning);
    show_config_failure(text_file, kit);
  }
  program.machine.video().set_blink(true);
  ui::cursor_show(kit);
  ui::set_cursor(kit);
  program.machine.present();
}

int run_program(platform::Machine& machine, std::string_view start_notice,
                const std::string& start_file) {
  Program program(machine);
  program.shell.start_file = start_file;
  // The hooks must not outlive the program they serve.
  struct EndHookRemover {
    platform::Machine& machine;
    // Runs on every way out of run_program, a throw included, and clears both hooks.
    ~EndHookRemover() {
      machine.set_end_hook({});
      machine.set_network_wait_hook({});
    }
  } remover{machine};
  start_up(program, start_notice);
  main_loop(program);
  exit_program(program);
  // Always 0: failures are reported on screen, not in the result.
  return 0;
}

}  // namespace lorvane::shell
