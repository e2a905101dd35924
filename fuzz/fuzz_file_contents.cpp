// Any file contents through the three readers of a file's bytes: the viewer with a script of
// movements, the file inspection, and the page-count preview (the real print job run four times).
// Never a crash or a hang. The viewer keeps every page starting at a line (or a long line's
// piece) and its key bar intact, puts no control character or invalid code on the screen in any
// encoding, and leaves the screen and the handles as it found them; the inspection reports exactly
// the form feeds and tabs the bytes hold, within its limits; the preview restores the print mode
// and writes nothing.
//
// Input: the reader (byte 0 modulo 3), display and print switches, the page and margins, how
// many times the contents repeat (so that a short input still makes the viewer's window slide;
// bits 5-6 the viewer's encoding),
// the script's length and the script (fuzz_support.h), then the contents.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/test_machine/test_machine.h"
#include "print/inspection.h"
#include "printmenu/inspect.h"
#include "printmenu/page_preview.h"
#include "shell/program.h"
#include "text/text_encoding.h"
#include "ui/mouse.h"
#include "viewer/viewer.h"
#include "viewer/viewer_state.h"

namespace {

using namespace lorvane;
using fuzz::check;

constexpr std::size_t most_steps = 48;
constexpr std::size_t most_bytes = 128 * 1024;
constexpr const char* file_name = "T.TXT";

// The list holds the one file, the cursor on it.
void list_the_file(Program& p) {
  p.file_list.entries.assign(1, {});
  p.file_list.entries[0].host_name = file_name;
  p.file_list.entries[0].short_name = file_name;
  p.file_list.show_page(0);
}

void fill_pattern(platform::Video& video) {
  for (int row = 0; row < platform::screen_rows; ++row) {
    for (int col = 0; col < platform::screen_cols; ++col) {
      video.at(row, col) = {static_cast<std::uint8_t>('A' + (row * 7 + col) % 26), 0x1E};
    }
  }
}

void view(fuzz::FuzzMachine& machine, Program& p, const std::string& contents) {
  p.run.menu_attr = p.settings.attr_mark;
  fill_pattern(machine.video());
  const platform::Video before = machine.video();
  machine.on_wait = [&] {
    const viewer::ViewerState& v = p.viewer;
    check(machine.text(24, 19, 8) == "[~Esc~~]", "the key bar is never written over");
    check(v.page_top <= contents.size(), "the page starts within the file");
    check(v.page_top == 0 || contents[v.page_top - 1] == '\n' ||
              v.page_top % viewer::piece_bytes == 0,
          "every page starts at a line");
    for (int row = 0; row < 24; ++row) {
      for (int col = 0; col < platform::screen_cols; ++col) {
        const char32_t ch = machine.video().at(row, col).character;
        check(ch == 0 || ch == platform::right_half ||
                  (ch >= 0xA0 && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF)),
              "no control character or invalid code on the screen");
      }
    }
  };
  if (!fuzz::run_script([&] { viewer::view_file(p, file_name); })) return;
  check(machine.video().cells() == before.cells(), "the screen is put back as it was");
  check(machine.dos().open_handle_count() == 0, "the file is closed");
}

void inspect(Program& p, const std::string& contents, bool quiet) {
  const std::string head = contents.substr(0, print::inspect_bytes_max);
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
  const print::Inspection result = print::inspect_bytes(bytes);
  const std::string scanned = head.empty() ? head : head.substr(0, head.size() - 1);
  check(result.formfeeds == (scanned.find('\f') != std::string::npos), "form feeds as they are");
  check(result.tabs == (scanned.find('\t') != std::string::npos), "tabs as they are");
  check(result.longest_line <= 999, "the longest line within its limit");
  check(result.measured ? result.min_indent <= 999 : result.min_indent == 1000, "the indent");

  // The quiet call inspects the print job's file, the other the name under the list cursor.
  p.print_menu.inspect_quiet = quiet;
  list_the_file(p);
  if (!fuzz::run_script([&] {
        if (quiet) {
          printmenu::inspect_named(p, file_name);
        } else {
          printmenu::inspect_file(p);
        }
      })) {
    return;
  }
  const print::Inspection& shown = p.print_menu.inspection;
  check(shown.formfeeds == result.formfeeds && shown.tabs == result.tabs &&
            shown.longest_line == result.longest_line,
        "the box shows what the bytes hold");
  check(!p.print_menu.inspect_quiet, "the quiet request is used up");
  check(p.machine.dos().open_handle_count() == 0, "the file is closed");
}

void preview(fuzz::FuzzMachine& machine, Program& p, fuzz::Input& in) {
  SettingsRecord& s = p.settings;
  const std::uint8_t mode = in.byte();
  s.print_mode = mode;
  s.page_length = in.byte();
  s.lines_per_page_printed = in.byte() % 8 == 0 ? in.word() : in.byte();
  s.left_margin = in.byte() % 100;
  s.right_margin = in.byte() % 8 == 0 ? in.word() : static_cast<std::uint16_t>(in.byte() % 200);
  const std::uint8_t switches = in.byte();
  s.header_off = switches & 1;
  s.line_numbers = (switches >> 1) & 1;
  s.smart_mode = (switches >> 2) & 1;
  s.linefeed_strip = (switches >> 3) & 1;
  s.trim_leading_spaces = (switches >> 4) & 1;
  s.filter_on = (switches >> 5) & 1;
  s.delete_left_margin = (switches >> 6) & 1;
  in.byte();  // once the indent the job held between jobs; kept so the seeds read as before

  list_the_file(p);
  // The counts stand in their box while it waits to be dismissed.
  machine.on_wait = [&] {
    for (int row = 18; row <= 21; ++row) {
      const std::string count = machine.text(row, 45, 15);
      check(count.substr(5) == " page(s). ", "the count's line");
      const std::string number = count.substr(0, 5);
      check(number.find_first_not_of(" 0123456789") == std::string::npos &&
                number.find_first_not_of(' ') != std::string::npos,
            "a count in its five positions");
    }
  };
  if (!fuzz::run_script([&] { printmenu::preview_pages(p); })) return;
  check(s.print_mode == mode, "the print mode is put back");
  check(machine.dos().open_handle_count() == 0, "every handle is closed");
  check(machine.device_output(platform::DeviceName::lpt1).empty(), "nothing is printed");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const int reader = in.byte() % 3;
  const std::uint8_t display = in.byte();
  const std::uint8_t repeat_byte = in.byte();
  const std::size_t repeats = 1 + repeat_byte % 32;
  std::uint8_t print_settings[16];
  for (std::uint8_t& byte : print_settings) byte = in.byte();
  const auto script = in.take(in.byte());
  const std::string unit = fuzz::text_of(in.rest());
  std::string contents;
  for (std::size_t i = 0; i < repeats && contents.size() + unit.size() <= most_bytes; ++i) {
    contents += unit;
  }

  fuzz::FuzzMachine machine(fuzz::machine_options(true, true));
  machine.write_file('C', file_name, contents);
  fuzz::script_steps(machine, script, most_steps);
  Program p(machine);
  p.settings.filter_on = display & 1;
  p.viewer.show_line_ends = (display & 2) != 0;
  p.viewer.show_translated = (display & 4) != 0;
  p.viewer.chosen_encoding = static_cast<print::TextEncoding>(repeat_byte >> 5 & 3);
  p.settings.mouse_speed = static_cast<std::uint8_t>(display >> 3 << 2);
  ui::mouse_reset(p.kit);

  switch (reader) {
    case 0:
      view(machine, p, contents);
      break;
    case 1:
      inspect(p, contents, (display & 8) != 0);
      break;
    default: {
      fuzz::Input settings(print_settings, sizeof print_settings);
      preview(machine, p, settings);
      break;
    }
  }
  machine.on_wait = nullptr;
  return 0;
}
