// Copying one large tagged file with the File menu's copy, against `cp` of the same file into the
// same directory, turn and turn about, each from the same page-cache state: the source cached,
// nothing dirty (written back before every run), and the order changed every iteration. Files
// live under /tmp and are removed afterwards.

#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "browser/drive_dir.h"
#include "browser/file_list.h"
#include "fileops/file_ops.h"
#include "platform/test_machine/test_machine.h"
#include "shell/program.h"
#include "ui/screen.h"

// Declared for posix_spawnp, which passes this process's environment on to cp.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace lorvane;
using Clock = std::chrono::steady_clock;

// 2^30 bytes, which is exactly 1024 of the 1 MiB blocks written below; the size check after each
// copy compares against this.
constexpr std::uint64_t file_bytes = std::uint64_t{1} << 30;

void write_big_file(const fs::path& path) {
  std::vector<char> block(1 << 20);
  // Each byte is computed from its index, so the block is not one repeated value (byte 0 is 0,
  // byte 1 is 131); the same block is written every time.
  for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>(i * 131 + i / 7);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  // done runs 0, 1 MiB, 2 MiB and so on, giving 1024 writes because file_bytes is a whole number
  // of blocks.
  for (std::uint64_t done = 0; done < file_bytes; done += block.size()) {
    out.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  // The stream's failure state stays set once any write fails, so this one check after the loop
  // covers every write.
  if (!out) throw std::runtime_error("cannot write the benchmark file");
}

// Timing covers starting cp, its whole run and the wait for it; the result is in seconds.
double run_cp(const fs::path& from, const fs::path& to) {
  const std::string source = from.string();
  const std::string target = to.string();
  // posix_spawnp takes non-const char pointers; source and target stay alive until after the
  // spawn.
  char* argv[] = {const_cast<char*>("cp"), const_cast<char*>(source.c_str()),
                  const_cast<char*>(target.c_str()), nullptr};
  const auto start = Clock::now();
  pid_t child = 0;
  if (posix_spawnp(&child, "cp", nullptr, nullptr, argv, environ) != 0) {
    throw std::runtime_error("cannot start cp");
  }
  int status = 0;
  // Blocks until cp exits, so the clock stops only after the copy is finished.
  waitpid(child, &status, 0);
  const std::chrono::duration<double> took = Clock::now() - start;
  // Only a normal exit with status 0 counts: a signal or an error status throws.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw std::runtime_error("cp failed");
  return took.count();
}

// The file screen of C:\ with BIG.BIN tagged.
void tag_big_file(Program& p) {
  // The list is scanned afresh on every call, so it shows the directory as it is after the last
  // copy was removed.
  browser::scan_directory(p);
  browser::sort_list(p, browser::SortRun::files);
  browser::show_first_page(p);
  // Tags every entry on the first page whose short name begins with B, and BIG.BIN is one of them.
  for (std::size_t slot = 0; slot < p.file_list.page_count; ++slot) {
    if (p.file_list.at_slot(slot)->short_name.starts_with('B')) {
      p.file_list.put_cursor(slot);
      browser::toggle_tag(p);
    }
  }
  browser::select_slot(p, {});
}

double run_copy_tagged(platform::TestMachine& machine, Program& p) {
  tag_big_file(p);
  // Queued before the copy starts, so the destination it reads is \OUT followed by Enter; the
  // check of OUT/BIG.BIN afterwards relies on this.
  for (const char* key : {"\\", "O", "U", "T", "Enter"}) {
    machine.type_ahead(*platform::key_from_name(key));
  }
  // Set before every run because BIG.BIN is used again by later iterations and by cp.
  p.file_ops.move_mode = false;
  // Only copy_tagged is timed: tagging the file and queueing the keys are left out.
  const auto start = Clock::now();
  fileops::copy_tagged(p);
  const std::chrono::duration<double> took = Clock::now() - start;
  return took.count();
}

// With manual time, SetIterationTime reports only the in-program copy; cp's times go into the
// counters.
void BM_CopyTaggedAgainstCp(benchmark::State& state) {
  platform::TestMachineOptions options;
  options.mouse = false;
  platform::TestMachine machine(options);
  Program p(machine);
  ui::detect_video(p.kit);
  browser::get_current_drive(p);
  const fs::path root = machine.drive_root('C');
  const fs::path source = root / "BIG.BIN";
  const fs::path out = root / "OUT";
  fs::create_directories(out);
  write_big_file(source);

  double cp_total = 0;
  double copy_total = 0;
  // Alternates the order: iteration 0 runs cp first, iteration 1 runs it last, and so on.
  bool cp_first = true;
  // sync writes back dirty pages before each cp, so neither side pays for the other's writes;
  // CP.BIN is removed at once.
  const auto timed_cp = [&] {
    ::sync();
    cp_total += run_cp(source, out / "CP.BIN");
    fs::remove(out / "CP.BIN");
  };
  for (auto _ : state) {
    if (cp_first) timed_cp();
    ::sync();
    const double copy = run_copy_tagged(machine, p);
    if (fs::file_size(out / "BIG.BIN") != file_bytes) state.SkipWithError("incomplete copy");
    fs::remove(out / "BIG.BIN");
    copy_total += copy;
    state.SetIterationTime(copy);
    if (!cp_first) timed_cp();
    cp_first = !cp_first;
  }
  // kAvgIterations divides the total by the iteration count: 6 s of cp over 6 iterations reads as
  // 1 s.
  state.counters["cp_s"] = benchmark::Counter(cp_total, benchmark::Counter::kAvgIterations);
  state.counters["copy_s"] = benchmark::Counter(copy_total, benchmark::Counter::kAvgIterations);
  // Above 1 means the in-program copy took longer than cp in total.
  state.counters["copy_per_cp"] = copy_total / cp_total;
}

// Six iterations give each order three turns.
BENCHMARK(BM_CopyTaggedAgainstCp)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);

}  // namespace
