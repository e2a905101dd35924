#pragma once
// Draws video memory on a terminal through ncursesw. ncurses writes into a pipe of ours and each
// frame goes to the terminal in one write, so the terminal never shows half a frame.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/terminal/colours.h"
#include "platform/video.h"

struct screen;  // ncurses' SCREEN

namespace lorvane::platform {

// The mouse driver's text pointer, drawn over its cell at render time.
struct PointerOverlay {
  bool visible = false;
  int row = 0;
  int col = 0;
  std::uint16_t screen_mask = 0xFFFF;
  std::uint16_t pointer_mask = 0;
};

struct OutputCounters {
  std::size_t bytes = 0;   // sent to the terminal
  std::size_t writes = 0;  // write calls that sent them
  std::size_t frames = 0;  // renders that changed something
};

class TerminalScreen {
 public:
  // Sets ncurses up for the terminal type `term` on `output_fd`; null with `error` set when the
  // type is unknown. `mouse`: turn on mouse reporting when the terminal type has it. Nothing is
  // sent before the first render.
  static std::unique_ptr<TerminalScreen> open(int output_fd, const std::string& term, bool mouse,
                                              std::string& error);
  ~TerminalScreen();
  TerminalScreen(const TerminalScreen&) = delete;
  TerminalScreen& operator=(const TerminalScreen&) = delete;

  ColourDepth depth() const { return depth_; }
  bool utf8() const { return utf8_; }
  // The window holds the 80 x 25 screen; else a notice is shown in its place.
  bool fits() const { return rows_ >= screen_rows && cols_ >= screen_cols; }
  // Mouse events are asked for and will come.
  bool mouse_reporting() const { return mouse_reporting_; }
  // What puts the terminal back as the shell had it (mouse reporting and bracketed paste off,
  // the scroll region the whole window, attributes reset, cursor shown, keypad off, alternate
  // screen left) and what takes it again. Plain bytes, so that a signal handler can send them; the
  // leave sequence changes with the window's size.
  const std::string& leave_sequence() const { return leave_; }
  const std::string& enter_sequence() const { return enter_; }

  // Draws what changed since the last render (everything after `redraw_all`).
  void render(const Video& video, const PointerOverlay& pointer);
  // Takes the terminal's size again and repaints everything at the next render.
  void update_size();
  // Takes the terminal (again, after a suspend): sends the enter sequence and repaints
  // everything at the next render.
  void resume();
  // Repaints everything at the next render.
  void redraw_all();
  void bell();
  // Sends bytes straight to the terminal in one write.
  void send(const std::string& bytes);
  // Leaves ncurses and puts the terminal back. Rendering ends here.
  void close();

  OutputCounters counters() const { return counters_; }

 private:
  TerminalScreen() = default;
  // True when it drew a wide character, which covers the next cell too.
  bool draw_cell(int row, int col, Cell cell, bool blink, bool wide);
  void show_notice();
  void make_leave_sequences();
  void flush();
  int pair_for(int foreground, int background) const;
  void allocate_pairs();

  int output_fd_ = -1;
  int pipe_read_ = -1;
  std::FILE* pipe_file_ = nullptr;   // ncurses writes here
  std::FILE* input_file_ = nullptr;  // ncurses is given this as input and never reads it
  ::screen* screen_ = nullptr;
  ColourDepth depth_ = ColourDepth::monochrome;
  bool utf8_ = false;
  bool mouse_reporting_ = false;
  int rows_ = 0;
  int cols_ = 0;
  std::string scroll_reset_;
  std::string leave_;
  std::string enter_;
  std::string pending_;  // one frame's bytes, read back from the pipe
  // Colour pair of each (foreground, background) in the terminal's order; -1 when none.
  int pairs_[16][16] = {};
  Cell drawn_[screen_rows][screen_cols] = {};
  bool drawn_blink_ = true;
  bool all_stale_ = true;
  bool notice_shown_ = false;
  int cursor_row_ = -1;  // where the terminal's cursor was left; -1 hidden
  int cursor_col_ = -1;
  bool closed_ = false;
  OutputCounters counters_;
};

}  // namespace lorvane::platform
