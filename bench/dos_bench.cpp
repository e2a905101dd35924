// Listing a directory of 10,000 entries with their short names through find first / find next.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos/dos.h"

namespace {

using namespace lorvane::platform;

// A device backend whose open returns nullptr for every name.
class NoDevices final : public DeviceBackend {
 public:
  std::unique_ptr<DeviceStream> open(DeviceName) override { return nullptr; }
};

// Makes a fresh directory under /tmp in its constructor and removes it, with everything in it, in
// its destructor.
class BigDirectory {
 public:
  explicit BigDirectory(int entries) {
    std::string pattern = "/tmp/lorvane-bench-XXXXXX";
    // mkdtemp replaces the XXXXXX in place, through the string's writable buffer; if it fails, the
    // process aborts.
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    root_ = pattern;
    // Half plain 8.3 names, half long names that need aliases, many sharing a prefix.
    for (int i = 0; i < entries; ++i) {
      const std::string name = i % 2 == 0 ? "F" + std::to_string(i) + ".TXT"
                                          : "Quarterly report " + std::to_string(i) + ".text";
      std::ofstream(root_ + "/" + name) << i;
    }
  }
  ~BigDirectory() {
    std::error_code ignored;
    // The error_code overload is used so that the destructor cannot throw.
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

void ListTenThousandEntries(benchmark::State& state) {
  const BigDirectory directory(10000);
  NoDevices devices;
  Dos dos({{'C', directory.root(), ""}}, 2, devices);
  std::size_t listed = 0;
  for (auto _ : state) {
    FindData data;
    // Reset on each pass, so after the loop it holds the count from the last pass.
    listed = 0;
    // Searches with the directory attribute included and stops at the first result other than
    // none.
    for (DosError error = dos.find_first("*.*", dos_attr::directory, data);
         error == dos_error::none; error = dos.find_next(data)) {
      benchmark::DoNotOptimize(data.name);
      ++listed;
    }
  }
  if (listed != 10000) state.SkipWithError("not every entry was listed");
  state.counters["entries"] = static_cast<double>(listed);
}
BENCHMARK(ListTenThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace
