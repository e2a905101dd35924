#include "printmenu/page_preview.h"

#include <string>
#include <utility>

#include "print/one_file_job.h"
#include "print/print_job.h"
#include "printmenu/print_screens.h"
#include "printmenu/screen_numbers.h"
#include "shell/file_encodings.h"
#include "shell/program.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

constexpr int first_mode_row = 18;
// A count ends in column 49, where the box shows its first 1, and widens into the blanks before.
constexpr int count_col = 40;
constexpr int count_digits = 10;

void draw_box(Program& p) {
  ui::Kit& kit = p.kit;
  const std::uint8_t attr = p.settings.attr_today;
  ui::open_framed_box(kit, 15, 0, 22, 79, attr);
  const std::string name = browser::current_name_text(p.file_list);
  ui::put_text_at(kit, 16, 1, name, attr);
  ui::put_text_at(kit, 16, 13, " In print mode   \xBA                 will print     ", attr);
  ui::put_text_at(kit, 17, 1, std::string(78, '\xCD'), attr);
  for (int mode = 0; mode < 4; ++mode) {
    const std::string row = std::string(23, ' ') + static_cast<char>('0' + mode) +
                            std::string(5, ' ') + "\xBA" + std::string(18, ' ') + "1 page(s). ";
    ui::put_text_at(kit, first_mode_row + mode, 1, row, attr);
  }
}

// The one file counted, the name under the cursor. Counting pages inspects nothing, shows no
// status and writes nothing, so only a file that cannot be read is reported.
class PreviewJob final : public print::OneFileJob {
 public:
  PreviewJob(ui::Kit& kit, std::string name, print::TextEncoding encoding)
      : OneFileJob(std::move(name), encoding), kit_(kit) {}
  void job_failed() override { ui::beep(kit_, ui::beep_warning); }

 private:
  ui::Kit& kit_;
};

}  // namespace

void preview_pages(Program& p) {
  ui::Kit& kit = p.kit;
  print::PrintState& s = p.print;
  print::FormatState& f = s.format;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  const std::uint8_t print_mode = p.settings.print_mode;

  f.preview = true;
  kit.screen.text_attr = p.settings.attr_today;
  f.abort_state = print::abort_code::go_on;
  f.range_done = false;
  print::close_job_handles(s, p.machine.dos());
  draw_box(p);
  kit.screen.text_attr = p.settings.attr_today;

  s.redirect_mode = false;
  f.range_active = false;
  bool stopped = false;
  FormatScreen counter(kit);
  s.job.host = &counter;
  for (int mode = 0; mode < 4 && !stopped; ++mode) {
    p.settings.print_mode = static_cast<std::uint8_t>(mode);
    f.page_number = 1;
    f.start_page = 1;
    counter.page_row = first_mode_row + mode;
    counter.page_col = count_col;
    counter.page_digits = count_digits;
    const std::string name = browser::current_name_text(p.file_list);
    PreviewJob file(kit, name, shell::chosen_encoding(p.text_settings, p.machine.dos(), name));
    kit.screen.cursor_row = 0;
    kit.screen.cursor_col = 0;
    print::JobContext job{s, p.settings, p.machine, file};
    print::print_job(job);
    // A file that ends right after a page break has no page of its own there.
    if (mode == 0 && f.page_empty && f.page_number > 1) {
      --f.page_number;
      ui::CursorKeeper at(kit);
      kit.screen.cursor_row = first_mode_row;
      kit.screen.cursor_col = count_col;
      put_count(kit, f.page_number, count_digits, count_digits);
    }
    print::close_job_handles(s, p.machine.dos());
    stopped = f.abort_state == print::abort_code::this_file;
  }
  s.job.host = nullptr;

  if (!stopped) {
    for (;;) {
      const platform::KeyCode key = ui::wait_key(kit);
      if (kit.keys.key_waiting) break;
      if (key == 0 && kit.mouse.right_down == 1) {
        ui::mouse_wait_release(kit);
        break;
      }
      ui::mouse_wait_release(kit);
    }
  }
  print::close_job_handles(s, p.machine.dos());
  ui::restore_window(kit);
  p.settings.print_mode = print_mode;
  f.preview = false;
}

}  // namespace lorvane::printmenu
