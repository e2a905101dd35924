#include "platform/terminal/terminal_screen.h"

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <optional>

#include "text/cp437.h"

namespace lorvane::platform {

namespace {

constexpr char mouse_on[] = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr char mouse_off[] = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// Bracketed paste: pasted text comes marked, so that it is typed and never run. A terminal
// without it ignores the mode.
constexpr char paste_on[] = "\x1b[?2004h";
constexpr char paste_off[] = "\x1b[?2004l";

// A terminfo string without its padding marks ("$<5>"), which only tputs understands.
std::string without_padding(const char* value) {
  if (value == nullptr) return {};
  std::string result;
  for (const char* p = value; *p != '\0'; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      const char* close = std::strchr(p, '>');
      if (close != nullptr) {
        p = close;
        continue;
      }
    }
    result += *p;
  }
  return result;
}

std::string capability(const char* name) {
  const char* value = tigetstr(name);
  if (value == reinterpret_cast<const char*>(-1)) return {};
  return without_padding(value);
}

bool terminal_size(int fd, int& rows, int& cols) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  rows = size.ws_row;
  cols = size.ws_col;
  return true;
}

// ncurses writes into our pipe, where it cannot ask for the window size: it would take the line
// count of the terminal type (24 for most) and set its scroll region to that, which outlives the
// program. It is told the real size through LINES and COLUMNS while it starts; the user's values
// come back after.
class SizeForCurses {
 public:
  SizeForCurses(int rows, int cols) {
    remember("LINES", lines_);
    remember("COLUMNS", columns_);
    if (rows <= 0 || cols <= 0) return;
    ::setenv("LINES", std::to_string(rows).c_str(), 1);
    ::setenv("COLUMNS", std::to_string(cols).c_str(), 1);
  }
  ~SizeForCurses() {
    restore("LINES", lines_);
    restore("COLUMNS", columns_);
  }
  SizeForCurses(const SizeForCurses&) = delete;
  SizeForCurses& operator=(const SizeForCurses&) = delete;

 private:
  static void remember(const char* name, std::optional<std::string>& value) {
    if (const char* found = std::getenv(name)) value = found;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> lines_;
  std::optional<std::string> columns_;
};

void write_all(int fd, const char* data, std::size_t length, OutputCounters& counters) {
  while (length > 0) {
    const ssize_t written = ::write(fd, data, length);
    if (written < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        pollfd wait{fd, POLLOUT, 0};
        ::poll(&wait, 1, 100);
        continue;
      }
      return;  // the terminal went away; there is no one left to tell
    }
    ++counters.writes;
    counters.bytes += static_cast<std::size_t>(written);
    data += written;
    length -= static_cast<std::size_t>(written);
  }
}

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::open(int output_fd, const std::string& term,
                                                     bool mouse, std::string& error) {
  std::unique_ptr<TerminalScreen> self(new TerminalScreen());
  self->output_fd_ = output_fd;
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
    error = std::string("cannot make a pipe: ") + std::strerror(errno);
    return nullptr;
  }
  self->pipe_read_ = pipe_fds[0];
  ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  // Room for the largest frame, so that ncurses never waits on the pipe we drain ourselves.
  ::fcntl(pipe_fds[1], F_SETPIPE_SZ, 1 << 20);
  self->pipe_file_ = ::fdopen(pipe_fds[1], "w");
  self->input_file_ = std::fopen("/dev/null", "r");
  if (self->pipe_file_ == nullptr || self->input_file_ == nullptr) {
    error = std::string("cannot set up the screen output: ") + std::strerror(errno);
    if (self->pipe_file_ == nullptr) ::close(pipe_fds[1]);
    return nullptr;
  }
  int rows = 0;
  int cols = 0;
  terminal_size(output_fd, rows, cols);
  {
    const SizeForCurses size(rows, cols);
    self->screen_ = newterm(term.c_str(), self->pipe_file_, self->input_file_);
  }
  if (self->screen_ == nullptr) {
    // ncurses says no more than that it failed: a process out of file descriptors cannot open the
    // terminal description either, and that, not the type, is then the cause.
    const int probe = ::dup(output_fd);
    if (probe < 0) {
      error = std::string("cannot start the screen: ") + std::strerror(errno);
      return nullptr;
    }
    ::close(probe);
    error = "unknown terminal type \"" + term + "\"";
    return nullptr;
  }
  set_term(self->screen_);
  // ncurses would peek at its input during updates to cut them short; it has none to peek at.
  typeahead(-1);
  keypad(stdscr, TRUE);
  leaveok(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  self->utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  self->mouse_reporting_ = mouse && !capability("kmous").empty();
  if (has_colors() && start_color() == OK) {
    if (COLORS >= 16 && COLOR_PAIRS >= 16 * 15) {
      self->depth_ = ColourDepth::sixteen;
    } else if (COLORS >= 8 && COLOR_PAIRS >= 8 * 8) {
      self->depth_ = ColourDepth::eight;
    }
  }
  self->allocate_pairs();
  self->enter_ = capability("sgr0") + capability("smcup") + capability("smkx") + paste_on +
                 (self->mouse_reporting_ ? std::string(mouse_on) : std::string());
  self->update_size();
  return self;
}

TerminalScreen::~TerminalScreen() {
  close();
  if (screen_ != nullptr) delscreen(screen_);
  if (pipe_file_ != nullptr) std::fclose(pipe_file_);
  if (input_file_ != nullptr) std::fclose(input_file_);
  if (pipe_read_ >= 0) ::close(pipe_read_);
}

void TerminalScreen::allocate_pairs() {
  if (depth_ == ColourDepth::monochrome) return;
  const int colours = depth_ == ColourDepth::sixteen ? 16 : 8;
  // Pair 0 is white on black. Text in its own background colour is invisible and is drawn as a
  // blank, so those pairs are only needed on eight-colour terminals, where bold can still tell
  // them apart.
  for (auto& row : pairs_) std::fill(std::begin(row), std::end(row), -1);
  pairs_[7][0] = 0;
  int next = 1;
  for (int background = 0; background < colours; ++background) {
    for (int foreground = 0; foreground < colours; ++foreground) {
      if (foreground == background || pairs_[foreground][background] == 0) continue;
      init_pair(static_cast<short>(next), static_cast<short>(foreground),
                static_cast<short>(background));
      pairs_[foreground][background] = next++;
    }
  }
  if (depth_ == ColourDepth::eight) {
    for (int colour = 0; colour < colours; ++colour) {
      if (next >= COLOR_PAIRS) break;
      init_pair(static_cast<short>(next), static_cast<short>(colour), static_cast<short>(colour));
      pairs_[colour][colour] = next++;
    }
  }
}

int TerminalScreen::pair_for(int foreground, int background) const {
  return pairs_[foreground][background];
}

void TerminalScreen::update_size() {
  int rows = 0;
  int cols = 0;
  if (!terminal_size(output_fd_, rows, cols)) {
    rows = screen_rows;
    cols = screen_cols;
  }
  if (rows != rows_ || cols != cols_) {
    rows_ = rows;
    cols_ = cols;
    set_term(screen_);
    resize_term(rows, cols);
    make_leave_sequences();
  }
  redraw_all();
}

void TerminalScreen::make_leave_sequences() {
  // The scroll region back to the whole window. Setting it homes the cursor: inside the
  // alternate screen that does not matter, as leaving it puts the shell's cursor back; without
  // one the cursor is saved and restored around it.
  scroll_reset_.clear();
  const char* region = tigetstr("csr");
  if (region != nullptr && region != reinterpret_cast<const char*>(-1)) {
    const std::string whole = without_padding(tiparm(region, 0, rows_ - 1));
    const std::string save = capability("sc");
    const std::string restore = capability("rc");
    if (!capability("rmcup").empty() || save.empty() || restore.empty()) {
      scroll_reset_ = whole;
    } else {
      scroll_reset_ = save + whole + restore;
    }
  }
  leave_ = std::string(mouse_off) + paste_off + scroll_reset_ + capability("sgr0") +
           capability("cnorm") + capability("rmkx") + capability("rmcup");
}

void TerminalScreen::resume() {
  if (closed_) return;
  set_term(screen_);
  // Whatever ncurses believes, the terminal is about to have plain attributes and a visible
  // cursor: tell ncurses so, through the calls that update its beliefs.
  vidattr(A_NORMAL);
  curs_set(1);
  flush();
  send(enter_);
  cursor_row_ = cursor_col_ = -2;
  redraw_all();
}

void TerminalScreen::redraw_all() {
  all_stale_ = true;
  notice_shown_ = false;
}

void TerminalScreen::show_notice() {
  werase(stdscr);
  const std::string notice = "Lorvane needs a terminal of 80 x 25 or larger. This one is " +
                             std::to_string(cols_) + " x " + std::to_string(rows_) + ".";
  // Word by word, so that a narrow window shows it over several rows.
  int row = 0;
  int col = 0;
  std::size_t start = 0;
  while (start < notice.size() && row < rows_) {
    std::size_t end = notice.find(' ', start);
    if (end == std::string::npos) end = notice.size();
    const int length = static_cast<int>(end - start);
    if (col > 0 && col + 1 + length > cols_) {
      ++row;
      col = 0;
    } else if (col > 0) {
      ++col;
    }
    if (row >= rows_) break;
    mvwaddnstr(stdscr, row, col, notice.c_str() + start, std::min(length, cols_ - col));
    col += length;
    start = end + 1;
  }
  curs_set(0);
  wnoutrefresh(stdscr);
  doupdate();
  flush();
}

void TerminalScreen::render(const Video& video, const PointerOverlay& pointer) {
  if (closed_) return;
  set_term(screen_);
  if (!fits()) {
    if (!notice_shown_) {
      clearok(curscr, TRUE);
      show_notice();
      notice_shown_ = true;
      cursor_row_ = -1;
    }
    return;
  }
  const bool blink = video.blink();
  const bool everything = all_stale_ || blink != drawn_blink_;
  bool changed = false;
  if (everything) {
    werase(stdscr);
    clearok(curscr, TRUE);
    changed = true;
  }
  for (int row = 0; row < screen_rows; ++row) {
    Cell cells[screen_cols];
    bool row_changed = everything;
    for (int col = 0; col < screen_cols; ++col) {
      Cell cell = video.at(row, col);
      if (pointer.visible && row == pointer.row && col == pointer.col) {
        const auto word = static_cast<std::uint16_t>(cell.attr << 8 | cell.ch);
        const auto shown =
            static_cast<std::uint16_t>((word & pointer.screen_mask) ^ pointer.pointer_mask);
        cell = Cell{static_cast<std::uint8_t>(shown & 0xFF), static_cast<std::uint8_t>(shown >> 8)};
      }
      cells[col] = cell;
      if (!(cell == drawn_[row][col])) row_changed = true;
    }
    if (!row_changed) continue;
    // The whole row: a wide character and its right half are drawn together. ncurses sends only
    // what differs from the terminal's screen.
    for (int col = 0; col < screen_cols; ++col) {
      const bool wide = cells[col].character != 0 && cells[col].character != right_half &&
                        col + 1 < screen_cols && cells[col + 1].character == right_half;
      if (draw_cell(row, col, cells[col], blink, wide)) ++col;
    }
    std::copy(std::begin(cells), std::end(cells), drawn_[row]);
    changed = true;
  }
  const bool cursor_shown = video.cursor_visible() && video.cursor_row() >= 0 &&
                            video.cursor_row() < screen_rows && video.cursor_col() >= 0 &&
                            video.cursor_col() < screen_cols;
  const int cursor_row = cursor_shown ? video.cursor_row() : -1;
  const int cursor_col = cursor_shown ? video.cursor_col() : -1;
  if (!changed && cursor_row == cursor_row_ && cursor_col == cursor_col_) return;
  // A hidden cursor may stay wherever the last cell left it.
  leaveok(stdscr, cursor_shown ? FALSE : TRUE);
  if (cursor_shown) wmove(stdscr, cursor_row, cursor_col);
  curs_set(cursor_shown ? 1 : 0);
  cursor_row_ = cursor_row;
  cursor_col_ = cursor_col;
  all_stale_ = false;
  drawn_blink_ = blink;
  wnoutrefresh(stdscr);
  doupdate();
  flush();
  if (changed) ++counters_.frames;
}

bool TerminalScreen::draw_cell(int row, int col, Cell cell, bool blink, bool wide) {
  const CellStyle style = cell_style(cell.attr, depth_, blink);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  if (style.underline) attrs |= A_UNDERLINE;
  if (style.reverse) attrs |= A_REVERSE;
  std::uint8_t ch = cell.ch;
  char32_t character = cell.character;
  int pair = 0;
  bool blank = style.hidden;
  if (depth_ != ColourDepth::monochrome) {
    pair = pair_for(style.foreground, style.background);
    if (pair < 0) {
      // Text in its background colour: only the background shows.
      blank = true;
      pair = pair_for(style.background == 0 ? 7 : 0, style.background);
    }
  }
  if (character == right_half) {
    // Its character could not be drawn wide: the half is left blank.
    ch = ' ';
    character = 0;
  } else if (character != 0) {
    // Drawn as itself only where the terminal gives it the cells the screen does.
    if (!utf8_ || blank || ::wcwidth(static_cast<wchar_t>(character)) != (wide ? 2 : 1)) {
      ch = '?';
      character = 0;
      wide = false;
    }
  }
  if (blank) {
    ch = ' ';
    character = 0;
    attrs = A_NORMAL;
  }
  if (utf8_) {
    const char32_t code = character != 0 ? character : cp437_to_unicode(ch);
    const wchar_t text[2] = {code == 0 ? L' ' : static_cast<wchar_t>(code), L'\0'};
    cchar_t cchar{};
    setcchar(&cchar, text, attrs, static_cast<short>(pair), nullptr);
    mvwadd_wch(stdscr, row, col, &cchar);
  } else {
    const NarrowGlyph glyph = cp437_narrow(ch);
    const chtype base = glyph.line_drawing != 0
                            ? NCURSES_ACS(glyph.line_drawing)
                            : static_cast<chtype>(static_cast<unsigned char>(glyph.ascii));
    mvwaddch(stdscr, row, col, base | attrs | static_cast<chtype>(COLOR_PAIR(pair)));
  }
  return character != 0 && wide;
}

void TerminalScreen::bell() {
  if (closed_) return;
  set_term(screen_);
  beep();
  flush();
}

void TerminalScreen::send(const std::string& bytes) {
  write_all(output_fd_, bytes.data(), bytes.size(), counters_);
}

void TerminalScreen::flush() {
  std::fflush(pipe_file_);
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(pipe_read_, buffer, sizeof buffer);
    if (got > 0) {
      pending_.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    break;
  }
  if (pending_.empty()) return;
  write_all(output_fd_, pending_.data(), pending_.size(), counters_);
  pending_.clear();
}

void TerminalScreen::close() {
  if (closed_ || screen_ == nullptr) return;
  closed_ = true;
  set_term(screen_);
  // Before ncurses leaves the alternate screen, where the scroll region may be reset freely.
  flush();
  send((mouse_reporting_ ? std::string(mouse_off) : std::string()) + paste_off + scroll_reset_);
  endwin();
  flush();
}

}  // namespace lorvane::platform
