// Rebuilding the file screen for a directory of 10,000 entries: clear, scan, sort, first page,
// cursor bar, menu bar, status and title line, as the main loop does it.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "platform/test_machine/test_machine.h"
#include "shell/program.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace {

using namespace lorvane;

void fill_directory(const std::string& root, int entries) {
  // Some directories, then files: half plain 8.3 names, half long names that need aliases.
  for (int i = 0; i < entries; ++i) {
    if (i % 50 == 0) {
      std::filesystem::create_directory(root + "/D" + std::to_string(i));
    } else if (i % 2 == 0) {
      std::ofstream(root + "/F" + std::to_string(i) + ".TXT") << i;
    } else {
      std::ofstream(root + "/Quarterly report " + std::to_string(i) + ".text") << i;
    }
  }
}

void rebuild(Program& p) {
  ui::ScreenState& s = p.kit.screen;
  s.text_attr = p.settings.attr_normal;
  ui::set_window(s, 0, 0, 24, 79);
  ui::clear_window(p.kit);
  ui::set_window(s, 0, 0, 2, 79);
  ui::draw_frame(p.kit);
  browser::scan_directory(p);
  browser::sort_list(p, browser::SortRun::files);
  browser::show_first_page(p);
  browser::draw_cursor_bar(p, p.settings.attr_cursor);
  browser::draw_menu_and_status(p);
  browser::draw_title_line(p);
}

void RebuildTenThousandEntries(benchmark::State& state) {
  platform::TestMachine machine;
  fill_directory(machine.drive_root('C'), 10000);
  Program p(machine);
  ui::detect_video(p.kit);
  ui::mouse_reset(p.kit);
  p.settings.sort_mode = static_cast<std::uint8_t>(state.range(0));
  for (auto _ : state) {
    rebuild(p);
    benchmark::DoNotOptimize(p.machine.video().at(5, 1));
  }
  if (p.file_list.size() != 10000) state.SkipWithError("not every entry was listed");
  state.counters["entries"] = static_cast<double>(p.file_list.size());
}
BENCHMARK(RebuildTenThousandEntries)
    ->ArgName("sort_mode")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
