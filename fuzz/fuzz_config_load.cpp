// Any file contents, of any length, loaded over the built-in record: never a crash, the file's
// leading bytes land in the record and every byte beyond the file keeps its default.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "shell/config_file.h"
#include "ui/settings_record.h"

namespace {

// The file every run writes, removed when the fuzzer ends.
struct ScratchFile {
  ScratchFile() {
    std::random_device random;
    path = (std::filesystem::temp_directory_path() /
            ("lorvane_fuzz_config_" + std::to_string(random()) + ".cfg"))
               .string();
  }
  ~ScratchFile() {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  std::string path;
};

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const ScratchFile scratch;
  const std::string& path = scratch.path;
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  lorvane::shell::ConfigFile config;
  config.config_path = path;

  const lorvane::SettingsRecord defaults = lorvane::SettingsRecord::defaults();
  lorvane::SettingsRecord record = defaults;
  check(lorvane::shell::load_settings(config, record));
  for (std::size_t i = 0; i < lorvane::settings_record_size; ++i) {
    check(record.bytes()[i] == (i < size ? data[i] : defaults.bytes()[i]));
  }

  lorvane::SettingsRecord direct = defaults;
  lorvane::shell::apply_config_bytes(direct, {data, size});
  for (std::size_t i = 0; i < lorvane::settings_record_size; ++i) {
    check(direct.bytes()[i] == record.bytes()[i]);
  }
  return 0;
}
