// The whole program on a test machine, driven by a configuration file and a script of keys and
// clicks. Start-up loads the file, the main loop scans and sorts the directory under the
// record's mask and sort keys, and the script walks the file screen, the menus, the viewer, the
// settings screens and printing, all with the record's values. No file and no script may crash
// or hang the program; the file's leading bytes land over the built-in record, and a program
// that quits leaves its whole record in the file.
//
// Input: the script's length in bytes, a flags byte (1 monochrome, 2 no mouse, 4 a first run
// without a file), the script (fuzz_support.h), then the configuration file.

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "browser/file_list.h"
#include "fuzz_support.h"
#include "platform/test_machine/test_machine.h"
#include "shell/main_loop.h"
#include "shell/program.h"
#include "shell/run.h"
#include "ui/settings_record.h"

namespace {

using namespace lorvane;
using fuzz::check;

constexpr std::size_t most_steps = 64;

// A few files of every kind the screens treat apart: text with tabs and form feeds, a file
// longer than a page, an empty one, a long name, a name with bytes no DOS name holds, a
// directory, and a file on the second drive.
void make_tree(platform::TestMachine& machine) {
  std::string letter;
  for (int i = 1; i <= 70; ++i) letter += "Line " + std::to_string(i) + "\tof the letter\r\n";
  machine.write_file('C', "README.TXT", "Lorvane\r\n\tTabbed\r\n    indented\r\n\fPage two\r\n");
  machine.write_file('C', "LETTER.DOC", letter);
  machine.write_file('C', "EMPTY.TXT", "");
  machine.write_file('C', "a long file name.text", "long\n");
  machine.write_file('C', "caf\xC3\xA9\x1B.txt", "odd\n");
  machine.write_file('C', "SUB/INNER.TXT", "inner\n");
  machine.write_file('D', "OTHER.TXT", "other drive\n");
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const std::size_t script_length = in.byte();
  const std::uint8_t flags = in.byte();
  const auto script = in.take(script_length);
  const auto file = in.rest();
  const bool colour = (flags & 1) == 0;
  const bool first_run = (flags & 4) != 0;

  fuzz::FuzzMachine machine(fuzz::machine_options(colour, (flags & 2) == 0, "CD"));
  make_tree(machine);
  const std::string config_path =
      machine.config_directory() + (colour ? "lorv6.cfg" : "lorv6m.cfg");
  if (!first_run) {
    std::ofstream(config_path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
  }
  fuzz::script_steps(machine, script, most_steps);

  Program program(machine);
  if (!fuzz::run_script([&] { shell::start_up(program); })) return 0;
  if (!first_run) {
    SettingsRecord expected = SettingsRecord::defaults();
    config::apply_config_bytes(expected, file);
    browser::sort_message_for_mode(expected);
    // The adapter's digit is written before the file is read; a file too short keeps it.
    if (file.size() <= offsetof(SettingsRecord, adapter_digit)) {
      expected.adapter_digit = program.settings.adapter_digit;
    }
    for (std::size_t i = 0; i < settings_record_size; ++i) {
      check(program.settings.bytes()[i] == expected.bytes()[i], "the file lands over the defaults");
    }
  }
  if (!fuzz::run_script([&] { shell::main_loop(program); })) return 0;
  if (!fuzz::run_script([&] { shell::exit_program(program); })) return 0;

  SettingsRecord saved = program.settings;
  saved.copy_in_progress = 0;
  const std::string written = read_all(config_path);
  check(written == std::string(reinterpret_cast<const char*>(saved.bytes()), settings_record_size),
        "the whole record is saved at exit");
  return 0;
}
