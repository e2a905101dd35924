// Printing a text file into a .pdf redirect file, the whole job on the test machine: the print
// job's bytes laid out by the page printer and drawn as PDF. The file is LORVANE_BENCH_FILE when
// set (bench/pdf_vs_enscript.sh gives the same file to enscript), else made here with the
// number of pages asked for. The peak memory is the process's: run one size per process.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

class Bench {
 public:
  explicit Bench(int pages) : p_(machine_) {
    ui::detect_video(p_.kit);
    ui::mouse_reset(p_.kit);
    if (const char* path = std::getenv("LORVANE_BENCH_FILE")) {
      fs::copy_file(path, source());
    } else {
      // Lines of prose with a box now and then; the default settings print 55 to a page.
      std::ofstream out(source(), std::ios::binary);
      for (int line = 0; line < pages * 55; ++line) {
        if (line % 30 == 0) out << "\xDA\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xBF\n";
        out << "The quick brown fox jumps over the lazy dog, line " << line << ", again.\n";
      }
    }
    browser::get_current_drive(p_);
    browser::select_drive(p_, p_.drives.current_drive);
    browser::scan_directory(p_);
    browser::sort_list(p_, browser::SortRun::files);
    browser::show_first_page(p_);
  }

  std::string source() const { return machine_.drive_root('C') + "/BIG.TXT"; }
  std::string target() const { return machine_.drive_root('C') + "/OUT.PDF"; }

  // The page objects of the PDF (cairo writes each page's dictionary plainly).
  int pdf_pages() const {
    std::ifstream in(target(), std::ios::binary);
    const std::string pdf{std::istreambuf_iterator<char>(in), {}};
    int pages = 0;
    for (std::size_t at = pdf.find("/Type /Page"); at != std::string::npos;
         at = pdf.find("/Type /Page", at + 1)) {
      if (pdf.compare(at, 12, "/Type /Pages") != 0) ++pages;
    }
    return pages;
  }

  void redirect() {
    fs::remove(target());
    browser::select_slot(p_, {});
    machine_.type("OUT.PDF\r");
    printmenu::redirect_to_file(p_);
  }

 private:
  platform::TestMachine machine_;
  Program p_;
};

double peak_resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr);
  }
  return 0;
}

void PdfRedirect(benchmark::State& state) {
  Bench bench(static_cast<int>(state.range(0)));
  for (auto _ : state) bench.redirect();
  if (!fs::exists(bench.target())) state.SkipWithError("no PDF written");
  state.counters["pdf_bytes"] = static_cast<double>(fs::file_size(bench.target()));
  state.counters["pages"] = static_cast<double>(bench.pdf_pages());
  state.counters["peak_resident_kb"] = peak_resident_kb();
}
BENCHMARK(PdfRedirect)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
