/*
 * Counts the pages of the file under the cursor in each of the four print modes and shows the
 * counts in a box. draw_box paints the box with a placeholder count for each mode. preview_pages
 * then runs the print job once per mode with no output target: a FormatScreen counter writes the
 * running count into that mode's row, and a PreviewJob beeps on a file it cannot read. The
 * settings' print_mode is switched for each run and put back at the end.
 */
#include "printmenu/page_preview.h"

#include <string>
#include <utility>

#include "browser/screen_numbers.h"
#include "config/file_encodings.h"
#include "config/queue_choices.h"
#include "print/job.h"
#include "printmenu/context.h"
#include "printmenu/print_screens.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

// Mode n uses row 18 + n, both in draw_box and for the counter's position.
constexpr int first_mode_row = 18;
// A count ends in column 49, where the box shows its first 1, and widens into the blanks before.
constexpr int count_col = 40;
// With count_col at 40, ten digits fill columns 40 through 49, so the count ends where the
// placeholder 1 stands.
constexpr int count_digits = 10;

void draw_box(Context& p) {
  ui::Kit& kit = p.kit;
  const std::uint8_t attr = p.settings.attr_today;
  ui::open_framed_box(kit, 15, 0, 22, 79, attr);
  const std::string name = p.file_list.current_name();
  ui::put_text_at(kit, 16, 1, name, attr);
  ui::put_text_at(kit, 16, 13, " In print mode   \xBA                 will print     ", attr);
  ui::put_text_at(kit, 17, 1, std::string(78, '\xCD'), attr);
  // Each row starts at column 1, so the mode digit lands in column 24 and the placeholder 1 lands
  // in column 49.
  for (int mode = 0; mode < 4; ++mode) {
    const std::string row = std::string(23, ' ') + static_cast<char>('0' + mode) +
                            std::string(5, ' ') + "\xBA" + std::string(18, ' ') + "1 page(s). ";
    ui::put_text_at(kit, first_mode_row + mode, 1, row, attr);
  }
}

// The one file counted, the name under the cursor. Counting pages inspects nothing, shows no
// status and writes nothing, so only a file that cannot be read is reported.
class PreviewJob final : public print::ListedItems {
 public:
  PreviewJob(ui::Kit& kit, print::PrintItem item) : ListedItems({std::move(item)}), kit_(kit) {}
  void file_unreadable(const print::PrintItem&) override { ui::beep(kit_, ui::beep_warning); }

 private:
  ui::Kit& kit_;
};

}  // namespace

void preview_pages(Context& p) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  const std::uint8_t print_mode = p.settings.print_mode;

  kit.screen.text_attr = p.settings.attr_today;
  draw_box(p);
  kit.screen.text_attr = p.settings.attr_today;

  platform::Dos& dos = p.machine.dos();
  const std::string name = p.file_list.current_name();
  // The item is built for the name under the cursor, with the encoding chosen for that name; the
  // host path is filled in only when the list has an entry at the cursor.
  print::PrintItem item{{}, name, 1, config::chosen_encoding(p.text_settings, dos, name), {}};
  if (const model::FileEntry* entry = p.file_list.at_cursor()) {
    item.path = p.file_list.host_path(*entry);
  }
  const config::SavedQueueChoices choices(p.text_settings);
  bool stopped = false;
  FormatScreen counter(kit);
  // A cancelled run ends the loop, so the modes after it keep their placeholder count.
  for (int mode = 0; mode < 4 && !stopped; ++mode) {
    p.settings.print_mode = static_cast<std::uint8_t>(mode);
    counter.page_row = first_mode_row + mode;
    counter.page_col = count_col;
    counter.page_digits = count_digits;
    PreviewJob file(kit, item);
    kit.screen.cursor_row = 0;
    kit.screen.cursor_col = 0;
    // OutputTarget::none keeps the run from writing anything; only its page count and its status
    // are used.
    const print::JobResult result = print::run_job({p.settings, print::OutputTarget::none(), false},
                                                   {dos, p.machine, choices}, file, counter);
    // The count shown as it went is the formatter's; the sheets are the job's count.
    {
      ui::CursorKeeper at(kit);
      kit.screen.cursor_row = first_mode_row + mode;
      kit.screen.cursor_col = count_col;
      browser::put_count(kit, result.pages, count_digits, count_digits);
    }
    stopped = result.status == print::JobStatus::cancelled;
  }

  // The box stays up until a key or the right button; a left click is waited out and ignored.
  // After a cancel the box closes at once.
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
  ui::restore_window(kit);
  // Puts back the print mode the loop overwrote.
  p.settings.print_mode = print_mode;
}

}  // namespace lorvane::printmenu
