// The viewer's speed: End on a 1 GB text file against `wc -l` on the same file, find on it
// against `grep -c`, the time one Down or Up keystroke takes from the key to the drawn page, and
// Page Down across a line of 5 GB. The files are made here, in the
// test machine's temporary drive under /tmp, and go with it.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "platform/test_machine/test_machine.h"
#include "shell/program.h"
#include "ui/mouse.h"
#include "viewer/viewer.h"

namespace {

using lorvane::Program;
using lorvane::platform::TestMachine;

constexpr std::uint64_t big_file_size = 1ull << 30;

// Lines of 64 bytes, numbered, up to `size` bytes.
void write_text_file(const std::string& path, std::uint64_t size) {
  std::string block;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::uint64_t line = 0;
  for (std::uint64_t written = 0; written < size;) {
    block.clear();
    while (block.size() < (1u << 20)) {
      char text[80];
      std::snprintf(text, sizeof text, "%010llu the quick brown fox jumps over the lazy dog..\n",
                    static_cast<unsigned long long>(++line));
      block += text;
    }
    const std::uint64_t count = std::min<std::uint64_t>(block.size(), size - written);
    out.write(block.data(), static_cast<std::streamsize>(count));
    written += count;
  }
}

long max_rss_kb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Lines of 10,000 bytes, `count` of them.
void write_long_lines(const std::string& path, int count) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string line = std::string(9999, 'x') + "\n";
  for (int i = 0; i < count; ++i) out << line;
}

// One program viewing one file on its own test machine, for the whole run.
struct Viewing {
  Viewing(const std::string& name, const std::function<void(const std::string&)>& write)
      : p(machine) {
    lorvane::ui::mouse_reset(p.kit);
    path = machine.drive_root('C') + "/" + name;
    write(path);
    machine.start([this, name] { lorvane::viewer::view_file(p, name); });
  }
  ~Viewing() {
    machine.press("Esc");
    machine.settle();
  }
  void key(const char* name) {
    machine.press(name);
    machine.settle();
  }

  TestMachine machine;
  Program p;
  std::string path;
};

Viewing& big_file() {
  static Viewing viewing("BIG.TXT",
                         [](const std::string& path) { write_text_file(path, big_file_size); });
  return viewing;
}

void BM_EndOnOneGigabyte(benchmark::State& state) {
  Viewing& v = big_file();
  const long rss_before = max_rss_kb();
  for (auto _ : state) {
    state.PauseTiming();
    v.key("Home");
    state.ResumeTiming();
    v.key("End");
  }
  state.counters["max_rss_growth_kb"] = static_cast<double>(max_rss_kb() - rss_before);
  state.counters["viewer_state_bytes"] = sizeof(lorvane::viewer::ViewerState);
}
BENCHMARK(BM_EndOnOneGigabyte)->Unit(benchmark::kMillisecond);

void BM_WcLinesOnOneGigabyte(benchmark::State& state) {
  const std::string command = "wc -l < '" + big_file().path + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) state.SkipWithError("wc failed");
  }
}
BENCHMARK(BM_WcLinesOnOneGigabyte)->Unit(benchmark::kMillisecond);

void BM_DownKey(benchmark::State& state) {
  Viewing& v = big_file();
  v.key("Home");
  for (auto _ : state) v.key("Down");
}
BENCHMARK(BM_DownKey)->Unit(benchmark::kMicrosecond);

void BM_UpKey(benchmark::State& state) {
  Viewing& v = big_file();
  v.key("End");
  for (auto _ : state) v.key("Up");
}
BENCHMARK(BM_UpKey)->Unit(benchmark::kMicrosecond);

// Lines of 10,000 bytes: every page reads about 240 KB.
void BM_DownKeyOnLongLines(benchmark::State& state) {
  static Viewing viewing("LONG.TXT", [](const std::string& path) { write_long_lines(path, 5000); });
  viewing.key("Home");
  for (auto _ : state) viewing.key("Down");
}
BENCHMARK(BM_DownKeyOnLongLines)->Unit(benchmark::kMicrosecond);

// A text no line holds, so that the whole file is read: typed in either case, the file folded.
constexpr const char* absent_text = "Zebra quartz";

void BM_FindOnOneGigabyte(benchmark::State& state) {
  Viewing& v = big_file();
  for (auto _ : state) {
    state.PauseTiming();
    v.key("Home");
    v.key("/");
    v.machine.type(absent_text);
    state.ResumeTiming();
    v.key("Enter");
    state.PauseTiming();
    v.key("Space");  // past "Text not found."
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FindOnOneGigabyte)->Unit(benchmark::kMillisecond);

void BM_GrepCountOnOneGigabyte(benchmark::State& state) {
  const std::string command = std::string("grep -c") + (state.range(0) != 0 ? "i" : "") + " '" +
                              absent_text + "' '" + big_file().path + "' > /dev/null";
  for (auto _ : state) {
    if (std::system(command.c_str()) > 256) state.SkipWithError("grep failed");
  }
}
BENCHMARK(BM_GrepCountOnOneGigabyte)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// "head", a line of 5 GB (sparse, zero bytes, filtered out) and "tail".
void BM_PageDownAcrossAHugeLine(benchmark::State& state) {
  static Viewing viewing("HUGE.TXT", [](const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs("head\n", file);
    std::fseek(file, 5ll << 30, SEEK_SET);
    std::fputs("\ntail\n", file);
    std::fclose(file);
  });
  viewing.p.settings.filter_on = 1;
  for (auto _ : state) {
    state.PauseTiming();
    viewing.key("Home");
    state.ResumeTiming();
    viewing.key("PgDn");
  }
}
BENCHMARK(BM_PageDownAcrossAHugeLine)->Unit(benchmark::kMillisecond);

}  // namespace
