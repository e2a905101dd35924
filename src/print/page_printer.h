#pragma once
// The page printer: reads the bytes a print job sends to the printer and lays them out on
// sheets as a printer of the chosen kind would, handing each sheet on as positioned runs of
// text. It never holds more than the run being built, so any number of sheets goes through in
// the same memory.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "text/text_encoding.h"

namespace lorvane::print {

// The control languages of the printer list. Each decides how long an escape sequence is and
// what it does; a sequence a language does not know is skipped by that length, never printed.
enum class ControlSet : std::uint8_t {
  escp,     // Epson and its followers: IBM, NEC, Panasonic, Citizen, Tandy in IBM mode
  okidata,  // Okidata standard mode
  tandy,    // Tandy mode
  toshiba,
  pcl,  // laser printers
};
// The language of a printer list entry, by its key (the settings' installed_printer).
ControlSet control_set_for(std::uint8_t printer_key);
// The language the installed control strings are written in, told by the commands in them;
// `hint` (the printer key's) when they hold none that tells.
ControlSet control_set_of_codes(std::span<const std::span<const std::uint8_t>> codes,
                                ControlSet hint);

inline constexpr double points_per_inch = 72.0;
inline constexpr double line_height = points_per_inch / 6;  // 6 lines to the inch

struct TextStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool double_width = false;
  friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

// Characters printed side by side on one line, each in a cell of `cell_width` points.
struct TextRun {
  double x = 0;     // left edge of the first cell, in points from the left edge of the text block
  int line = 0;     // line on the sheet, from 0
  double cpi = 10;  // the pitch in force
  double cell_width = 0;  // 72 / cpi, twice that for double width or a wide character
  TextStyle style;
  std::u32string text;
};

// Where the sheets go.
class PageSink {
 public:
  virtual ~PageSink() = default;
  // A new sheet of `lines` lines, its text block `width` points wide.
  virtual void begin_page(int lines, double width) = 0;
  virtual void text(const TextRun& run) = 0;
  virtual void end_page() = 0;
};

struct PagePrinterSetup {
  // Lines to a sheet until an escape sequence sets another; 0 is continuous paper, cut into
  // sheets of the paper's length.
  int page_length = 66;
  int paper_lines = 66;
  ControlSet controls = ControlSet::escp;
  TextEncoding encoding = TextEncoding::cp437;  // cp437 or utf8
  // The job's form feed code; a whole sequence of it ejects the sheet like FF does.
  std::vector<std::uint8_t> form_feed = {0x0C};
  // The carriage: a character that would end past it goes onto the next line first, as a
  // printer's line buffer does, so nothing is ever cut at the paper's edge.
  double carriage_width = 8 * points_per_inch;
};

class PagePrinter {
 public:
  PagePrinter(PageSink& sink, PagePrinterSetup setup);

  void feed(std::span<const std::uint8_t> bytes);
  // The end of the job: the sheet in the printer is ejected when anything is printed on it;
  // blank sheets at the end are never handed on.
  void finish();

  // The sheets handed on.
  std::uint64_t pages() const { return pages_; }
  // The sheet (from 1) the next character printed lands on.
  std::uint64_t next_sheet() const { return pages_ + blank_sheets_ + 1; }

 private:
  enum class Mode : std::uint8_t { text, sequence, skip_count, skip_until_nul, control_string };

  void interpret(std::uint8_t byte);
  void control(std::uint8_t byte);
  void text_byte(std::uint8_t byte);
  void sequence_byte(std::uint8_t byte);
  // Whether sequence_ is complete (it has then been acted on) or needs more bytes.
  bool sequence_complete();
  bool escp_sequence();
  bool okidata_sequence();
  bool tandy_sequence();
  bool toshiba_sequence();
  bool pcl_sequence();
  // ECMA-48 control sequences and strings, read the same in every language.
  bool ecma_sequence();
  void select_graphic_rendition();
  void control_string_byte(std::uint8_t byte);
  // The sequence is not what it seemed: only its first two bytes are taken, the rest is read
  // again as text.
  bool untrusted();
  void pcl_command(char parameter, char group, double value, char command);

  void print_char(char32_t ch, int width);
  void line_feed();
  void form_feed();
  void carriage_return();
  void backspace();
  void tab();
  void reset();
  void open_page();
  void flush_run();
  double cpi() const;
  int sheet_length() const;
  double cell() const { return points_per_inch / cpi() * (style_.double_width ? 2 : 1); }

  PageSink& sink_;
  PagePrinterSetup setup_;

  Mode mode_ = Mode::text;
  std::vector<std::uint8_t> sequence_;
  std::size_t skip_left_ = 0;
  std::size_t replay_from_ = 0;               // bytes of sequence_ read again once it is complete
  bool string_escape_ = false;                // an ESC inside a control string, maybe its end
  std::vector<std::uint8_t> form_feed_held_;  // a form feed code seen in part
  std::vector<std::uint8_t> text_held_;       // a UTF-8 character seen in part

  // The printer's state.
  int page_length_;
  double pitch_ = 10;  // 10 pica, 12 elite, 15; condensed narrows it
  bool condensed_ = false;
  double pcl_pitch_ = 0;  // a pitch a laser printer was given by number, 0 when none
  bool emphasised_ = false;
  bool double_strike_ = false;
  bool line_double_width_ = false;  // double width until the end of the line
  bool set_double_width_ = false;
  bool sgr_bold_ = false;  // bold and underline asked for by a terminal's control sequence
  bool sgr_underline_ = false;
  bool printer_underline_ = false;
  TextStyle style_;

  // The paper.
  double x_ = 0;
  int line_ = 0;
  bool page_open_ = false;
  bool page_marked_ = false;   // something printed or the paper moved since the sheet began
  bool at_new_sheet_ = false;  // the paper ran onto a new sheet by line feeds alone
  double last_cell_x_ = 0;     // where the last character went, for combining marks
  double last_cell_width_ = 0;
  std::uint64_t pages_ = 0;
  std::uint64_t blank_sheets_ = 0;  // ejected with nothing on them, handed on before the next

  TextRun run_;
  bool run_open_ = false;
};

}  // namespace lorvane::print
