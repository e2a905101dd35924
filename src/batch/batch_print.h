#pragma once
// `lorvane print`: the print job without the screen. The files named on the command line go
// through the same job and formatter as in the full screen, with the saved settings and the
// command's overrides, onto a CUPS queue, the saved output device or a file. Nothing is asked:
// what fails is told on standard error, one line per file, and in the exit status.

#include <array>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "cli/command_line.h"
#include "ui/settings_record.h"

namespace lorvane::platform {
class Machine;
}

namespace lorvane::batch {

inline constexpr int exit_done = 0;
inline constexpr int exit_failed = 1;
inline constexpr int exit_usage = 2;

// What the header box shows for standard input.
inline constexpr std::string_view stdin_header_name = "(standard input)";
// What messages call standard output (`-o -`).
inline constexpr std::string_view standard_output_name = "standard output";

// Where the command reads standard input and writes its answers.
struct BatchStreams {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
  bool progress = false;  // page progress on `err` (when a person watches it)
  // A path that opens standard input again, to read a pipe as it comes; empty keeps standard
  // input whole from `in` before it is printed.
  std::string stdin_path{};
};

// The saved settings as the full-screen program loads them, over the built-in defaults.
SettingsRecord load_saved_settings(platform::Machine& machine, std::ostream& err);

// Completes the request for the streams it runs with: no file reads standard input when that is
// no terminal. An empty string, or why the request cannot run (bad usage): no file to read, or
// printer bytes asked on standard output while that is a terminal.
std::string complete_request(cli::PrintRequest& request, bool input_is_terminal,
                             bool output_is_terminal);

// Changes the settings as the request asks; an empty string, or why the request cannot be
// printed with these settings (bad usage).
std::string apply_overrides(SettingsRecord& settings, const cli::PrintRequest& request);

// Prints (or, for --pages, counts) the request's files on `machine`. Relative names are taken
// from `working_directory`. Answers the exit status.
int run_print(platform::Machine& machine, SettingsRecord settings, const cli::PrintRequest& request,
              const std::string& working_directory, BatchStreams streams);

// The pages the file at the Linux `path` would take in each of the four print modes, counted as
// the full screen's page preview counts them, read in `encoding` in one pass; nothing when it
// cannot be read.
std::optional<std::array<std::uint64_t, 4>> count_pages(
    platform::Machine& machine, const SettingsRecord& settings, const std::string& path,
    print::TextEncoding encoding = print::TextEncoding::automatic,
    print::TabRule tabs = print::TabRule::classic);

// The whole command on this process: the batch machine with the CUPS printers, the saved
// settings, standard input, output and error.
int print_command(cli::PrintRequest request);

}  // namespace lorvane::batch
