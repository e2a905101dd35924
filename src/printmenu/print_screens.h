#pragma once
// The print job on the screen: the status window with its page number and progress bar, the
// question of Esc, the print error prompt, the single-sheet pause, the confirmation of the file
// under the cursor, the page range, the files taken from the browser's tagged slots, and the
// report of a printer that is not ready.

#include <cstdint>
#include <optional>
#include <string>

#include "browser/file_list.h"
#include "print/job_host.h"
#include "ui/kit.h"

namespace lorvane {
struct Program;
}

namespace lorvane::printmenu {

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
// of copies), else the file under the cursor after a confirmation. Made when the job starts, it
// keeps the slot the cursor was on.
class JobScreen : public print::JobHost {
 public:
  // The formatter is answered on the screen while the job screen lasts.
  explicit JobScreen(Program& p);
  ~JobScreen() override;
  JobScreen(const JobScreen&) = delete;
  JobScreen& operator=(const JobScreen&) = delete;

  // Runs the job into the open output, the formatter answered on the screen.
  void run();
  browser::SlotPosition screen_slot() const { return screen_slot_; }

  bool next_file(std::string& name, std::int16_t& copies) override;
  // The choice kept for the file, as the viewer and the print menu show it.
  print::TextEncoding file_encoding(const std::string& name) override;
  void file_inspected(const std::string& name, const print::Inspection* result) override;
  void output_is_input() override;
  void file_started(const std::string& name, std::uint64_t size) override;
  void job_failed() override;

 private:
  Program& p_;
  FormatScreen format_;
  browser::SlotPosition screen_slot_;  // the file-screen cursor when the job started
  browser::SlotPosition resume_slot_;  // where the search for the next tagged entry goes on
  bool tagged_found_ = false;
  bool single_file_job_ = false;
};

// The main loop's print: opens the output device, runs the job, sends the end code, closes
// everything and reports a printer that is not ready. With print_range_request set (Ctrl-P) it
// prints the file under the cursor with a page range.
void run_print(Program& p);

// The box around the name under the cursor: Enter or the left button prints it, Esc or the
// right button cancels, any other key starts the entry of another name. False on cancel.
bool confirm_print_file(Program& p);
// Start and last page of a Ctrl-P print; false when Esc cancelled.
bool ask_page_range(Program& p);

}  // namespace lorvane::printmenu
