/*
 * Runs the print command with the process's own streams. The request is first completed against
 * whether standard input and output are terminals, and a usage problem ends it with exit_usage and
 * the usage text. Otherwise a batch machine on the CUPS backend loads the saved settings and hands
 * the request, the current directory and the standard streams to run_print.
 */
#include <filesystem>
#include <iostream>
#include <system_error>

#include "batch/batch_print.h"
#include "cli/out_of_memory.h"
#include "platform/batch_machine.h"
#include "platform/cups/cups_devices.h"

namespace lorvane::batch {

int print_command(cli::PrintRequest request) {
  if (const std::string error = complete_request(request, platform::standard_input_is_terminal(),
                                                 platform::standard_output_is_terminal());
      !error.empty()) {
    std::cerr << "lorvane: " << error << '\n' << cli::usage_text();
    return exit_usage;
  }
  // Out of memory, what the command held is gone (its copy of standard input removed) before
  // the line is told.
  return cli::exit_status_of(
      [&] {
        platform::BatchMachine machine(platform::make_cups_device_backend());
        const SettingsRecord settings = load_saved_settings(machine, std::cerr);
        std::error_code error;
        const std::string directory = std::filesystem::current_path(error).string();
        if (error) {
          std::cerr << "lorvane: the current directory cannot be found\n";
          return exit_failed;
        }
        // Passing /dev/stdin lets standard input be opened again and read as it arrives, instead
        // of copied whole from std::cin first.
        return run_print(
            machine, settings, request, directory,
            {std::cin, std::cout, std::cerr, platform::standard_error_is_terminal(), "/dev/stdin"});
      },
      std::cerr);
}

}  // namespace lorvane::batch
