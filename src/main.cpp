// Lorvane: prints plain text files well from a Linux terminal.

#include <clocale>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "batch/batch_print.h"
#include "cli/command_line.h"
#include "cli/out_of_memory.h"
#include "platform/cups/cups_devices.h"
#include "platform/library_versions.h"
#include "platform/terminal/start_directory.h"
#include "platform/terminal/terminal_machine.h"
#include "shell/run.h"

namespace {

// Writes `text` on standard output; a write that fails (a full disk, a closed pipe) is told and
// answers status 1.
int write_out(const std::string& text) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fputs("lorvane: standard output: cannot be written\n", stderr);
    return 1;
  }
  return 0;
}

int run(int argc, char** argv) {
  const lorvane::cli::CommandLine command =
      lorvane::cli::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
  switch (command.action) {
    case lorvane::cli::Action::help:
      return write_out(lorvane::cli::usage_text());
    case lorvane::cli::Action::version:
      return write_out(lorvane::cli::version_text(lorvane::platform::library_versions()));
    case lorvane::cli::Action::usage_error:
      std::fprintf(stderr, "lorvane: %s\n%s", command.error.c_str(),
                   lorvane::cli::usage_text().c_str());
      return 2;
    case lorvane::cli::Action::print:
      // No terminal is opened: the command runs without one, its output redirected.
      return lorvane::batch::print_command(command.print);
    case lorvane::cli::Action::screen:
      break;
  }
  // The terminal's character set comes from the locale.
  std::setlocale(LC_ALL, "");
  lorvane::platform::TerminalOptions options;
  options.devices = lorvane::platform::make_cups_device_backend();
  lorvane::platform::StartPath start;
  if (!command.start_path.empty()) {
    start = lorvane::platform::resolve_start_path(command.start_path);
    if (!start.error.empty()) {
      std::fprintf(stderr, "lorvane: %s: %s\n", lorvane::cli::printable(command.start_path).c_str(),
                   start.error.c_str());
      return 1;
    }
    options.working_directory = start.directory;
  }
  std::string error;
  auto machine = lorvane::platform::TerminalMachine::open(std::move(options), error);
  if (machine == nullptr) {
    // The error may hold TERM's value as it was given.
    std::fprintf(stderr, "lorvane: %s\n", lorvane::cli::printable(error).c_str());
    return 1;
  }
  return lorvane::shell::run_program(*machine, machine->start_notice(), start.file);
}

}  // namespace

int main(int argc, char** argv) {
  return lorvane::cli::exit_status_of([&] { return run(argc, argv); }, std::cerr);
}
