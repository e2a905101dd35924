// Printing a large text file into a redirect file, the whole job on the test machine, side by
// side with `cat` copying the same file; and the memory the job holds for files of any size.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser/file_list.h"
#include "browser/file_screen.h"
#include "platform/test_machine/test_machine.h"
#include "printmenu/output_device.h"
#include "shell/program.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace {

using namespace lorvane;
namespace fs = std::filesystem;

constexpr std::size_t megabyte = 1024 * 1024;

// A program on a test machine whose C: holds BIG.TXT of about `size` bytes of 72-column lines,
// with the file list shown and the cursor on it. Plain prose: no tabs, no line to wrap.
class Bench {
 public:
  explicit Bench(std::size_t size) : p_(machine_) {
    ui::detect_video(p_.kit);
    ui::mouse_reset(p_.kit);
    {
      std::ofstream out(source(), std::ios::binary);
      const std::string line =
          "The quick brown fox jumps over the lazy dog, again and again, and again.\n";
      for (std::size_t written = 0; written < size; written += line.size()) out << line;
    }
    browser::get_current_drive(p_);
    browser::select_drive(p_, p_.drives.current_drive);
    browser::scan_directory(p_);
    browser::sort_list(p_, browser::SortRun::files);
    browser::show_first_page(p_);
    browser::select_slot(p_, {});
  }

  std::string source() const { return machine_.drive_root('C') + "/BIG.TXT"; }
  std::string target() const { return machine_.drive_root('C') + "/OUT.TXT"; }

  // The whole redirect: the name typed, the job, the file closed.
  void redirect() {
    fs::remove(target());
    browser::select_slot(p_, {});
    machine_.type("OUT.TXT\r");
    printmenu::redirect_to_file(p_);
  }

  std::uintmax_t output_size() const { return fs::file_size(target()); }

 private:
  platform::TestMachine machine_;
  Program p_;
};

// The peak resident memory of the process so far, in kilobytes.
double peak_resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
  }
  return 0;
}

// Processor time of finished child processes (the shell and cat), in seconds.
double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double cpu_seconds_since(std::clock_t start) {
  return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The job's buffers, and the process's peak memory, stay the same whatever the file's size.
void RedirectMemoryBySize(benchmark::State& state) {
  Bench bench(static_cast<std::size_t>(state.range(0)) * megabyte);
  for (auto _ : state) bench.redirect();
  state.counters["job_state_bytes"] = static_cast<double>(sizeof(print::PrintState));
  state.counters["peak_resident_kb"] = peak_resident_kb();
}
BENCHMARK(RedirectMemoryBySize)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);

void RedirectHundredMegabytesBesideCat(benchmark::State& state) {
  Bench bench(100 * megabyte);
  const std::string copy = bench.target() + ".cat";
  const std::string command = "cat '" + bench.source() + "' > '" + copy + "'";
  double cat_seconds = 0;
  double job_seconds = 0;
  double cat_cpu = 0;
  double job_cpu = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    const double children_before = children_cpu_seconds();
    if (std::system(command.c_str()) != 0) state.SkipWithError("cat failed");
    cat_seconds += seconds_since(start);
    cat_cpu += children_cpu_seconds() - children_before;
    start = std::chrono::steady_clock::now();
    const std::clock_t cpu_start = std::clock();
    bench.redirect();
    job_seconds += seconds_since(start);
    job_cpu += cpu_seconds_since(cpu_start);
  }
  if (bench.output_size() < fs::file_size(bench.source())) state.SkipWithError("short output");
  fs::remove(copy);
  const auto runs = static_cast<double>(state.iterations());
  state.counters["cat_s"] = cat_seconds / runs;
  state.counters["job_s"] = job_seconds / runs;
  state.counters["job_over_cat"] = job_seconds / cat_seconds;
  // Processor time too: on a busy machine the elapsed times also hold the waits for a core.
  state.counters["cat_cpu_s"] = cat_cpu / runs;
  state.counters["job_cpu_s"] = job_cpu / runs;
  state.counters["job_over_cat_cpu"] = job_cpu / cat_cpu;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 100 * megabyte);
}
BENCHMARK(RedirectHundredMegabytesBesideCat)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
