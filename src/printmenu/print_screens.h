#pragma once
// The print job on the screen: the status window with its page number and progress bar, the
// question of Esc, the print error prompt, the single-sheet pause, the confirmation of the file
// under the cursor, the page range, the files taken from the browser's tagged slots, and the
// report of a printer that is not ready.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "browser/file_list.h"
#include "print/job.h"
#include "print/job_host.h"
#include "ui/kit.h"

namespace lorvane::printmenu {

struct Context;

// The bar on row 3 of the status window: 74 steps over the file's size.
struct ProgressBar {
  static constexpr int steps = 74;

  // A new file: the unit is its size over the steps (at least 1).
  void start(std::uint64_t file_size);
  // The bytes of one more block; true when the length changed.
  bool advance(std::uint64_t bytes);

  std::uint64_t unit = 1;
  std::uint64_t count = 0;
  int length = 1;
  bool drawn = false;  // the empty bar stands on the screen for this file
};

// The formatter's questions on the screen and keyboard.
class FormatScreen : public print::FormatHost {
 public:
  explicit FormatScreen(ui::Kit& kit) : kit_(kit) {}

  bool input_waiting() override;
  // Esc asks "[Esc] Abort ALL  [T]his file  or  [C]ontinue" (only stops while counting).
  std::optional<std::uint8_t> check_abort(bool counting) override;
  void page_started(std::uint64_t page) override;
  // The progress bar (the first call of a file draws the empty bar).
  void progress(std::uint64_t bytes, bool skipping) override;
  // "Insert page: n and press a key"; Esc refuses.
  bool single_sheet_pause(std::uint64_t sheet) override;
  // "Print Error!  [C]ontinue    [Esc]".
  bool write_failed() override;

  // The page number's field was drawn anew, blank: `page` goes in it.
  void new_page_field(std::uint64_t page);

  // Where the page number is shown: the status window, or a row of the page preview. It takes
  // `page_digits` positions, and more (up to ten) for a number that has more.
  int page_row = 2;
  int page_col = 30;
  int page_digits = 5;
  ProgressBar bar;

 private:
  ui::Kit& kit_;
  int page_cells_ = 0;  // the positions the number shown takes
};

// The job's questions on the file screen: the files are the tagged entries (each with its count
// of copies), else the file under the cursor after a confirmation (with a page range for
// Ctrl-P). Made when the job starts, it keeps the slot the cursor was on.
class JobScreen : public print::JobHost {
 public:
  // `redirect`: the job writes into a file the user named rather than a printer.
  JobScreen(Context& p, bool redirect);
  JobScreen(const JobScreen&) = delete;
  JobScreen& operator=(const JobScreen&) = delete;

  // Runs the job into `target`, the formatter answered on the screen.
  print::JobResult run(const print::OutputTarget& target);
  browser::SlotPosition screen_slot() const { return screen_slot_; }
  // Called once the output is open, before the first file.
  std::function<void()> on_open;

  std::optional<print::PrintItem> next_item() override;
  void output_opened() override;
  void file_inspected(const print::PrintItem& item, const print::Inspection* result) override;
  void output_is_input(const print::PrintItem& item) override;
  void file_started(const print::PrintItem& item, std::uint64_t size) override;
  void file_unreadable(const print::PrintItem& item) override;
  void job_failed() override;

 private:
  // The item for a DOS name: its Linux path, the encoding chosen for it.
  print::PrintItem item_for(const std::string& name, std::int16_t copies);

  Context& p_;
  FormatScreen format_;
  bool redirect_;
  bool range_request_;
  browser::SlotPosition screen_slot_;  // the file-screen cursor when the job started
  browser::SlotPosition resume_slot_;  // where the search for the next tagged entry goes on
  bool tagged_found_ = false;
  bool single_file_job_ = false;
};

// The main loop's print: opens the output device, runs the job, sends the end code, closes
// everything and reports a printer that is not ready. With print_range_request set (Ctrl-P) it
// prints the file under the cursor with a page range.
void run_print(Context& p);

// The box around `name` (the entry under the cursor): Enter or the left button prints it, Esc or
// the right button cancels, any other key starts the entry of another name, which replaces
// `name`. False on cancel.
bool confirm_print_file(Context& p, std::string& name);
// Start and last page of a Ctrl-P print; none when Esc cancelled.
std::optional<print::PageRange> ask_page_range(Context& p);

}  // namespace lorvane::printmenu
