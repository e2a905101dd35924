/*
 * Runs the pull-down print menu: a Menu object draws a nine-item box, then loops over mouse and
 * keys until some action closes it. It leaves its choice in PrintMenuState and a menu-bar request
 * in the run state. The bar position lives in print_menu.selected, which the options screen and
 * the preview also touch; the menu saves and restores it around them. Among the style toggles,
 * turning pica, NLQ or compress on switches off another of the three that is on, and each toggle
 * repaints its label on row 5. The other free functions flip one setting each and repaint the text
 * that shows it.
 */
#include "printmenu/print_menu.h"

#include <string>

#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "browser/screen_numbers.h"
#include "config/file_encodings.h"
#include "print/print_job.h"
#include "printmenu/context.h"
#include "printmenu/output_device.h"
#include "printmenu/page_preview.h"
#include "printmenu/print_options.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

using platform::KeyCode;

constexpr int menu_top = 4;
constexpr int menu_left = 23;
constexpr int menu_bottom = 23;
constexpr int menu_right = 64;
constexpr int item_count = 9;
constexpr KeyCode key_f2 = 0x3C00;

namespace item {
constexpr int redirect = 0;
constexpr int print = 1;
constexpr int header = 2;
constexpr int mode = 3;
constexpr int preview = 4;
constexpr int form_feed = 5;
constexpr int box = 6;
constexpr int margins = 7;
constexpr int abort = 8;
}  // namespace item

// Redirect sits on row 6, Print on row 8, and so on two rows apart, down to Abort on row 22.
constexpr int item_row(int index) {
  return 6 + 2 * index;
}

// Drawn from row 5 with the window's left edge at column 25; the leading return and the doubled
// returns place the items on the rows that item_row gives.
constexpr std::string_view menu_text =
    "\r"
    "  [\x01R]edirect to file\r\r"
    "  [\x01P]rint \r\r"
    "  [\x01H]eader toggle \r\r"
    "  [ 0] [ 1] [ 2] [ 3]    Changes Pmode\r\r"
    "  [Alt-\x01P] Preview # of Printed Pages\r\r"
    "  [\x01"
    "F]ormfeed \r\r"
    "  [\x01"
    "B]ox\r\r"
    "  [\x01M]argins\r\r"
    "  [\x01"
    "Esc]     Abort";

// Style labels on row 5: column, text with its key letter marked.
struct StyleLabel {
  int col;
  std::string_view text;
};
constexpr StyleLabel pica_label{25,
                                "pic\x01"
                                "A"};
constexpr StyleLabel nlq_label{36, "\x01Nlq"};
constexpr StyleLabel compress_label{42,
                                    "\x01"
                                    "Compress"};
constexpr StyleLabel special_label{52, "\x01Special"};

// The encoding of the file under the cursor, on the Print item's row after its text.
constexpr int encoding_row = 8;
constexpr int encoding_col = 44;
constexpr std::string_view encoding_label =
    "[\x01"
    "E]ncoding ";
constexpr int encoding_width = 16;  // the label and five cells

// Sets any nonzero flag to 0 and a zero flag to 1, and returns whether the flag is now on.
bool flip(std::uint8_t& flag) {
  flag = flag == 0 ? 1 : 0;
  return flag != 0;
}

std::string_view on_off(bool on) {
  return on ? " ON  " : " OFF ";
}

// Both texts are 25 characters wide, so either one fully overwrites the other on row 18.
std::string_view box_text(const SettingsRecord& settings) {
  return settings.box_mode == 1 ? "User Defined Box Graphics" : "IBM Box Graphics         ";
}

// Lit in attr_highlight when on and attr_normal when off; the caller's cursor and window are kept.
void show_label(Context& p, const StyleLabel& label, bool on) {
  ui::CursorKeeper keep(p.kit);
  const ui::WindowKeeper window(p.kit);
  ui::put_text_at(p.kit, 5, label.col, label.text,
                  on ? p.settings.attr_highlight : p.settings.attr_normal);
}

void show_text(Context& p, int row, int col, std::string_view text, std::uint8_t attr) {
  ui::CursorKeeper keep(p.kit);
  const ui::WindowKeeper window(p.kit);
  ui::put_text_at(p.kit, row, col, text, attr);
}

void move_cursor(ui::Kit& kit, int row, int col) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  ui::set_cursor(kit);
}

// One opening of the print menu. It works on the shared context through references, and holds the
// file under the cursor and whether the menu is still open.
class Menu {
 public:
  explicit Menu(Context& p) : p_(p), kit_(p.kit), settings_(p.settings), m_(p.print_menu) {}

  void run();

 private:
  void draw();
  void set_limits();
  void paint_bar(int index, std::uint8_t attr);
  void move_bar(int to, bool wrapped);
  void paint_mode_marks();
  void click();
  void key(KeyCode code);
  void perform(int index);
  // Every way out of the menu passes through here. It records the choice, sets a menu-bar request
  // only when a nonzero one is given, and ends run's loop by clearing open_.
  void close(std::uint8_t choice, std::uint8_t request) {
    m_.print_menu_choice = choice;
    if (request != 0) p_.run.menu_bar_request = request;
    open_ = false;
  }
  void redirect() { close(menu_choice::redirect, 0); }
  void print() { close(menu_choice::print, 0); }
  void abort() { close(menu_choice::abort, 0); }
  void header();
  void set_mode(std::uint8_t mode);
  void box();
  void options();
  void preview();
  void show_encoding();
  void next_encoding();

  Context& p_;
  ui::Kit& kit_;
  SettingsRecord& settings_;
  PrintMenuState& m_;
  std::string file_;  // the file under the cursor; empty on a directory or nothing
  bool open_ = true;
};

void Menu::run() {
  ui::mouse_poll(kit_);
  const std::uint16_t pointer_x = kit_.mouse.mouse_x;
  const std::uint16_t pointer_y = kit_.mouse.mouse_y;
  reselect_device(p_);
  if (browser::entry_kind(p_) == browser::EntryKind::file) {
    file_ = p_.file_list.current_name();
  }
  // Cursor, attribute and pointer position are saved before drawing and put back after the loop.
  const std::uint8_t cursor_row = kit_.screen.cursor_row;
  const std::uint8_t cursor_col = kit_.screen.cursor_col;
  const std::uint8_t text_attr = kit_.screen.text_attr;
  const ui::WindowKeeper window(kit_);

  // The bar starts on Print, and the choice starts as abort until an action replaces it.
  p_.run.menu_bar_request = menu_code::print;
  m_.selected = item::print;
  m_.print_menu_choice = menu_choice::abort;
  draw();
  ui::mouse_wait_release(kit_);

  const ui::WheelArrows wheel(kit_);
  // Each pass repaints the mode marks, so a mode changed by a key or a click shows on the next
  // pass. The right button aborts, a left press is handled as a click, and with no key waiting the
  // machine idles.
  while (open_) {
    paint_mode_marks();
    if (kit_.mouse.mouse_present != 0) {
      ui::mouse_poll(kit_);
      if (kit_.mouse.right_down == 1) {
        ui::mouse_wait_release(kit_);
        abort();
        break;
      }
      if (kit_.mouse.left_down == 1) {
        click();
        continue;
      }
    }
    if (!ui::key_ready(kit_)) {
      kit_.machine.idle();
      continue;
    }
    key(ui::read_key(kit_));
    ui::mouse_wait_release(kit_);
  }

  ui::mouse_wait_release(kit_);
  ui::restore_window(kit_);
  // Hands the pointer back to the list's limits, then returns it to where it was when the menu
  // opened.
  ui::mouse_limits_list(kit_);
  kit_.screen.text_attr = text_attr;
  move_cursor(kit_, cursor_row, cursor_col);
  kit_.mouse.mouse_x = pointer_x;
  kit_.mouse.mouse_y = pointer_y;
  ui::mouse_move_to(kit_);
}

void Menu::draw() {
  const std::uint8_t menu_attr = p_.run.menu_attr;
  open_box(kit_, menu_top, menu_left, menu_bottom, menu_right, menu_attr);
  set_limits();
  kit_.screen.text_attr = settings_.attr_normal;
  ui::draw_frame(kit_);
  show_text(p_, 4, 23, "\xBA       \xC8", settings_.attr_normal);
  {
    const ui::WindowKeeper window(kit_);
    kit_.screen.win_left = 25;
    ui::put_text_at(kit_, 5, 25, menu_text, menu_attr);
  }
  const std::string device = device_text(settings_);
  // With device choice 2, a device text of 35 or more characters is shown as the short "Spec"
  // instead.
  show_text(p_, 4, 25, settings_.device_choice == 2 && device.size() >= 35 ? "Spec" : device,
            menu_attr);
  {
    const ui::WindowKeeper window(kit_);
    // Blanks row 5 from column 24 to 63 so the four style labels are painted on a clean row.
    clear_area(kit_, 5, 24, 5, 63, settings_.attr_normal);
  }
  show_text(p_, 10, 54, on_off(settings_.header_off == 0), menu_attr);
  show_text(p_, 18, 34, box_text(settings_), menu_attr);
  show_encoding();
  show_label(p_, pica_label, settings_.pica_on == 1);
  show_label(p_, nlq_label, settings_.nlq_on == 1);
  show_label(p_, compress_label, settings_.compress_on == 1);
  show_label(p_, special_label, settings_.special_on == 1);
  show_text(p_, 23, 53, settings_.filter_on == 0 ? "Filter OFF" : "Filter ON ",
            settings_.attr_normal);
  paint_bar(m_.selected, settings_.attr_highlight);
}

// Nothing is shown when the cursor is not on a file.
void Menu::show_encoding() {
  if (file_.empty()) return;
  // The encoding shares the Print item's row 8, so it takes the highlight while the bar is on
  // Print.
  const std::uint8_t attr =
      m_.selected == item::print ? settings_.attr_highlight : p_.run.menu_attr;
  const print::TextEncoding chosen =
      config::chosen_encoding(p_.text_settings, p_.machine.dos(), file_);
  show_text(p_, encoding_row, encoding_col,
            std::string(encoding_label) + std::string(config::encoding_label(chosen)), attr);
}

// Auto, UTF-8, CP437, Latin-1, kept for the file as the viewer's E key keeps it.
void Menu::next_encoding() {
  // Stores the encoding after the file's current one for that file, then repaints it; on a
  // directory or nothing it does nothing.
  if (file_.empty()) return;
  const print::TextEncoding chosen =
      config::chosen_encoding(p_.text_settings, p_.machine.dos(), file_);
  config::choose_encoding(p_.text_settings, p_.machine.dos(), file_, config::next_encoding(chosen));
  show_encoding();
}

void Menu::set_limits() {
  // Limits are in pixels at eight per cell, covering columns 23 to 64 and rows 5 to 22. The
  // pointer is then placed at column 24, row 8, on the Print item.
  ui::mouse_set_limits(kit_, menu_left * 8, menu_right * 8, 5 * 8, 22 * 8);
  kit_.mouse.mouse_x = 24 * 8;
  kit_.mouse.mouse_y = 8 * 8;
  ui::mouse_move_to(kit_);
}

void Menu::paint_bar(int index, std::uint8_t attr) {
  ui::CursorKeeper keep(kit_);
  const ui::WindowKeeper window(kit_);
  // paint_menu_row is given the item's row from item_row(index), inside a window spanning columns
  // 24 to 64.
  kit_.screen.win_left = 24;
  kit_.screen.win_right = 64;
  kit_.screen.cursor_row = static_cast<std::uint8_t>(item_row(index));
  ui::paint_menu_row(kit_, attr);
}

void Menu::move_bar(int to, bool wrapped) {
  // The row left behind gets attr_mark, or menu_attr when the move wraps from the last item to the
  // first or from the first to the last.
  paint_bar(m_.selected, wrapped ? p_.run.menu_attr : settings_.attr_mark);
  m_.selected = to;
  paint_bar(to, settings_.attr_highlight);
}

void Menu::paint_mode_marks() {
  // The four marks sit on the mode item's row 12, at columns 28, 33, 38 and 43, two cells each.
  // The current mode is drawn in attr_normal; the others are highlighted while the bar is on the
  // mode item and in menu_attr otherwise.
  const std::uint8_t base = m_.selected == item::mode ? settings_.attr_highlight : p_.run.menu_attr;
  for (int mode = 0; mode < 4; ++mode) {
    paint_cells(kit_, 12, 28 + 5 * mode, 2,
                mode == settings_.print_mode ? settings_.attr_normal : base);
  }
}

void Menu::click() {
  // Pixels become cells rounding up: a y of 57 through 64 all give row 8.
  const int row = (kit_.mouse.mouse_y + 7) / 8;
  const int col = (kit_.mouse.mouse_x + 7) / 8;
  ui::mouse_wait_release(kit_);
  // A press at or left of the left frame column closes toward View; at or right of the right frame
  // column it closes toward File.
  if (col <= menu_left) {
    close(menu_choice::abort, menu_code::view);
    return;
  }
  if (col >= menu_right) {
    close(menu_choice::abort, menu_code::file);
    return;
  }
  int index = -1;
  // Rows 5 to 7 select Redirect, and even rows 8 to 22 select (row - 6) / 2, so row 8 is Print and
  // row 22 is Abort. Odd rows select nothing.
  if (row >= 5 && row <= 7) {
    index = item::redirect;
  } else if (row >= 8 && row <= 22 && row % 2 == 0) {
    index = (row - 6) / 2;
  }
  if (index >= 0) {
    paint_bar(m_.selected, p_.run.menu_attr);
    m_.selected = index;
    paint_bar(index, settings_.attr_highlight);
  }
  // The encoding label lies on the Print row. A click there has already moved the bar to Print,
  // and it only cycles the encoding; it does not print.
  if (row == encoding_row && col >= encoding_col && col < encoding_col + encoding_width) {
    next_encoding();
    return;
  }
  // Row 5 selected Redirect above. A click on a style label toggles that style, and no click on
  // this row performs Redirect.
  if (row == 5) {
    if (col >= 25 && col <= 28) {
      toggle_pica(p_);
    } else if (col >= 36 && col <= 38) {
      toggle_nlq(p_);
    } else if (col >= 42 && col <= 48) {
      toggle_compress(p_);
    } else if (col >= 52 && col <= 58) {
      toggle_special(p_);
    }
    return;
  }
  if (index >= 0) perform(index);
}

void Menu::key(KeyCode code) {
  if (code == platform::key::down) {
    // Down from item 8 wraps to 0 and up from 0 wraps to 8; the wrap flag decides how the old row
    // is repainted.
    move_bar(m_.selected == item_count - 1 ? 0 : m_.selected + 1, m_.selected == item_count - 1);
    return;
  }
  if (code == platform::key::up) {
    move_bar(m_.selected == 0 ? item_count - 1 : m_.selected - 1, m_.selected == 0);
    return;
  }
  // The arrows close the menu toward the neighbouring menu-bar entries, as clicks past the frame
  // do.
  if (code == platform::key::right) {
    close(menu_choice::abort, menu_code::file);
    return;
  }
  if (code == platform::key::left) {
    close(menu_choice::abort, menu_code::view);
    return;
  }
  if (code == key_f2) {
    options();
    return;
  }
  if (code == platform::alt_letter('P')) {
    preview();
    return;
  }
  // Letters are compared in upper case, so both a and A toggle pica. M opens the same options
  // screen as F2.
  switch (ui::to_upper(platform::key_char(code))) {
    case 0x1B:
      abort();
      break;
    case 0x0D:
      perform(m_.selected);
      break;
    case 'R':
      redirect();
      break;
    case 'P':
      print();
      break;
    case 'A':
      toggle_pica(p_);
      break;
    case 'N':
      toggle_nlq(p_);
      break;
    case 'C':
      toggle_compress(p_);
      break;
    case 'S':
      toggle_special(p_);
      break;
    case 'H':
      header();
      break;
    case '0':
    case '1':
    case '2':
    case '3':
      // The digit is read from the key again, which gives a mode from 0 to 3.
      set_mode(static_cast<std::uint8_t>(platform::key_char(code) - '0'));
      break;
    case 'F':
      send_form_feed_now(p_);
      break;
    case 'B':
      box();
      break;
    case 'M':
      options();
      break;
    case 'E':
      next_encoding();
      break;
    default:
      break;
  }
}

// Enter and clicks act on an item through here. The mode item cycles the mode instead of setting
// one, and any index outside 0 to 8 aborts.
void Menu::perform(int index) {
  switch (index) {
    case item::redirect:
      redirect();
      break;
    case item::print:
      print();
      break;
    case item::header:
      header();
      break;
    case item::mode:
      browser::cycle_print_mode(p_);
      browser::draw_status_line(p_);
      break;
    case item::preview:
      preview();
      break;
    case item::form_feed:
      send_form_feed_now(p_);
      break;
    case item::box:
      box();
      break;
    case item::margins:
      options();
      break;
    case item::abort:
    default:
      abort();
      break;
  }
}

void Menu::header() {
  toggle_header(p_);
  browser::draw_status_line(p_);
}

void Menu::set_mode(std::uint8_t mode) {
  settings_.print_mode = mode;
  browser::draw_status_line(p_);
}

// The box mode is toggled with the cursor kept, then the text on row 18 is repainted, highlighted
// if the bar is on Box.
void Menu::box() {
  {
    ui::CursorKeeper keep(kit_);
    browser::toggle_box_mode(p_);
  }
  show_text(p_, 18, 34, box_text(settings_),
            m_.selected == item::box ? settings_.attr_highlight : p_.run.menu_attr);
}

// The options screen leaves the pointer limits it saved on entry, so the menu's own limits are set
// again.
void Menu::options() {
  print_options(p_);
  ui::mouse_set_limits(kit_, menu_left * 8, menu_right * 8, 5 * 8, 22 * 8);
}

// The preview can change the bar position, the text attribute and the print mode; all three are
// put back afterwards.
void Menu::preview() {
  const int selected = m_.selected;
  const std::uint8_t text_attr = kit_.screen.text_attr;
  const std::uint8_t mode = settings_.print_mode;
  printmenu::preview_pages(p_);
  m_.selected = selected;
  kit_.screen.text_attr = text_attr;
  settings_.print_mode = mode;
}

}  // namespace

void print_menu(Context& p) {
  Menu(p).run();
}

// Turning pica on switches compress and NLQ off through their own toggles, which change nothing
// further because they are turning off. For example, with pica 0 and compress 1: pica becomes 1,
// toggle_compress flips compress to 0 and returns, and then the pica label is lit.
void toggle_pica(Context& p) {
  SettingsRecord& settings = p.settings;
  ui::mouse_hide(p.kit);
  if (flip(settings.pica_on)) {
    if (settings.compress_on == 1) toggle_compress(p);
    if (settings.nlq_on == 1) toggle_nlq(p);
  }
  show_label(p, pica_label, settings.pica_on == 1);
  ui::mouse_show(p.kit);
}

// Turning NLQ on switches off compress if it is on, otherwise pica if that is on; turning NLQ off
// changes nothing else.
void toggle_nlq(Context& p) {
  SettingsRecord& settings = p.settings;
  ui::mouse_hide(p.kit);
  if (flip(settings.nlq_on)) {
    if (settings.compress_on == 1) {
      toggle_compress(p);
    } else if (settings.pica_on == 1) {
      toggle_pica(p);
    }
  }
  show_label(p, nlq_label, settings.nlq_on == 1);
  ui::mouse_show(p.kit);
}

// Follows the same rule against pica and then NLQ, and also repaints the bar margins, which show
// the compressed pair while compress is on.
void toggle_compress(Context& p) {
  SettingsRecord& settings = p.settings;
  ui::mouse_hide(p.kit);
  if (flip(settings.compress_on)) {
    if (settings.pica_on == 1) {
      toggle_pica(p);
    } else if (settings.nlq_on == 1) {
      toggle_nlq(p);
    }
  }
  show_label(p, compress_label, settings.compress_on == 1);
  show_bar_margins(p);
  ui::mouse_show(p.kit);
}

// Special excludes nothing; the flag's new value picks the label's attribute.
void toggle_special(Context& p) {
  ui::mouse_hide(p.kit);
  show_label(p, special_label, flip(p.settings.special_on));
  ui::mouse_show(p.kit);
}

void toggle_header(Context& p) {
  // off is true once headers are off, so ON is shown when it is false.
  const bool off = flip(p.settings.header_off);
  // While menu_bar_request is menu_code::set, only the flag changes and nothing is painted.
  if (p.run.menu_bar_request == menu_code::set) return;
  show_text(p, 10, 54, on_off(!off), p.run.menu_attr);
}

void toggle_single_sheet(Context& p) {
  show_text(p, 17, 20, on_off(flip(p.settings.single_sheet)), p.run.menu_attr);
}

// Only the flag flips; nothing is repainted.
void toggle_redirect_codes(Context& p) {
  flip(p.settings.redirect_codes_off);
}

void toggle_snow(Context& p) {
  show_text(p, 15, 35, on_off(flip(p.settings.snow_wait)), p.run.menu_attr);
}

// Opens a small notice box, beeps and waits, then restores what was under the box.
void show_form_feed_sent(Context& p) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  open_framed_box(kit, 17, 22, 19, 40, p.settings.attr_normal);
  ui::put_text_at(kit, 18, 24, "Form Feed sent!", p.settings.attr_normal);
  ui::beep(kit, ui::beep_normal);
  ui::delay(kit, 90);
  ui::restore_window(kit);
}

void show_bar_margins(Context& p) {
  ui::Kit& kit = p.kit;
  const SettingsRecord& settings = p.settings;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  const bool compressed = settings.compress_on != 0;
  // The compressed margin pair is shown, in the highlight, while compress is on; otherwise the
  // normal pair is shown in attr_normal.
  const std::uint16_t left = compressed ? settings.compress_left_margin : settings.left_margin;
  const std::uint16_t right = compressed ? settings.compress_right_margin : settings.right_margin;
  kit.screen.text_attr = compressed ? settings.attr_highlight : settings.attr_normal;
  move_cursor(kit, 3, 3);
  // The left margin is capped at 99 to fit its two cells, so 120 shows as 99; the right margin
  // gets five cells.
  browser::put_number(kit, left > 99 ? 99 : left, 2, false);
  move_cursor(kit, 3, 9);
  browser::put_number(kit, right, 5, false);
}

}  // namespace lorvane::printmenu
