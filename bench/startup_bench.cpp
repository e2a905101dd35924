// Start-up to the first full file screen: the whole program on the test machine, from the first
// step of start-up until the file screen waits for a key (a second run: the configuration file
// is there and the title screen is off), with a directory of 40 entries.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/test_machine/test_machine.h"
#include "shell/run.h"
#include "ui/settings_record.h"

namespace {

using namespace lorvane;

void BM_StartUpToFirstFileScreen(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto machine = std::make_unique<platform::TestMachine>();
      for (int i = 0; i < 40; ++i) machine->write_file('C', "F" + std::to_string(i) + ".TXT", "x");
      SettingsRecord settings = SettingsRecord::defaults();
      settings.title_pause = 0;
      std::ofstream(machine->config_directory() + "lorv6.cfg", std::ios::binary)
          .write(reinterpret_cast<const char*>(settings.bytes()), settings_record_size);
      state.ResumeTiming();
      machine->start([&machine] { shell::run_program(*machine); });
      state.PauseTiming();
      machine.reset();  // stops the waiting program
    }
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToFirstFileScreen)->Unit(benchmark::kMillisecond);

}  // namespace
