/*
 * Turns the command's file names into the inputs the job reads, reporting each one that cannot be
 * printed and leaving it out. Regular files are read where they are. A stream that is read more
 * than once, and standard input when it cannot be opened again, is copied once into a temporary
 * file by KeptStreams. A stream read only once is opened and held instead. KeptStreams owns the
 * temporary directory and the held streams, and its destructor deletes that directory, so it must
 * outlive the printing of the paths it returned.
 */
#include "batch/inputs.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <system_error>

#include "platform/batch_machine.h"

namespace lorvane::batch {

namespace fs = std::filesystem;

namespace {

enum class Kind : std::uint8_t { missing, directory, file, stream, other };

Kind kind_of(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // A status that cannot be read leaves the status not found, so such a path counts as missing.
  if (!fs::exists(status)) return Kind::missing;
  if (fs::is_directory(status)) return Kind::directory;
  if (fs::is_regular_file(status)) return Kind::file;
  // A FIFO, a pipe (process substitution, standard input) or a device such as /dev/zero.
  if (fs::is_fifo(status) || fs::is_character_file(status)) return Kind::stream;
  return Kind::other;
}

// Whether the job reads the file named `given` more than once.
bool read_again(const cli::PrintRequest& request, const std::string& given) {
  // For example, `-` named twice, `--copies 2`, or two page ranges each reopen the file, and a
  // pipe can be read only once.
  return request.copies > 1 || request.pages.size() > 1 ||
         std::count(request.files.begin(), request.files.end(), given) > 1;
}

// Why the file cannot be printed; empty when it can be read. A stream is not opened to try it:
// a FIFO's writer could lose its reader meanwhile.
std::string unreadable_reason(platform::Dos& dos, const fs::path& path) {
  switch (kind_of(path)) {
    case Kind::missing:
      return "no such file";
    case Kind::directory:
      return "is a directory";
    case Kind::other:
      return "not a regular file, FIFO or character device";
    case Kind::stream:
      return {};
    case Kind::file:
      break;
  }
  // Any failure to open is reported as permission denied, whatever the error was.
  platform::DosHandle handle = 0;
  if (dos.open(platform::HostPath{path.string()}, platform::OpenMode::read, handle) !=
      platform::dos_error::none) {
    return "cannot be read: permission denied";
  }
  dos.close(handle);
  return {};
}

}  // namespace

// Deletes the whole directory, kept copies included, and only then drops those paths from the
// cleanup done on interrupt.
KeptStreams::~KeptStreams() {
  if (directory_.empty()) return;
  std::error_code error;
  fs::remove_all(directory_, error);
  for (const auto& [key, kept] : kept_) {
    if (!kept.file.empty()) platform::forget_on_interrupt(kept.file.string());
  }
  platform::forget_on_interrupt(directory_.string());
}

bool KeptStreams::make_directory() {
  if (!directory_.empty()) return true;
  std::error_code error;
  const fs::path base = fs::temp_directory_path(error);
  if (error) return false;
  directory_ = platform::make_removable_directory(base.string(), "lorvane-");
  return !directory_.empty();
}

// Results are cached per key, the error too. A second `-` gets the same copy without reading the
// exhausted stream again.
fs::path KeptStreams::keep(const std::string& key, std::istream& in, std::string& error) {
  if (const auto found = kept_.find(key); found != kept_.end()) {
    error = found->second.error;
    return found->second.file;
  }
  Kept& kept = kept_[key];
  const std::string what = key == "-" ? "standard input" : "the stream";
  if (!in) {
    error = kept.error = what + " cannot be read";
    return {};
  }
  if (!make_directory()) {
    error = kept.error = "no temporary file for " + what;
    return {};
  }
  const fs::path path =
      directory_ / (key == "-" ? std::string("stdin") : "stream" + std::to_string(kept_.size()));
  // Registered before writing, so an interrupt mid-copy does not leave a partial file behind.
  platform::remove_on_interrupt(path.string());
  std::ofstream out(path, std::ios::binary);
  char buffer[64 * 1024];
  while (out && in.read(buffer, sizeof buffer).gcount() > 0) out.write(buffer, in.gcount());
  if (in.bad()) kept.error = what + " cannot be read";
  if (!out.flush()) kept.error = "no room for " + what + " in the temporary directory";
  error = kept.error;
  // On any error the path stays empty, which gather_inputs reports using `error`.
  if (kept.error.empty()) kept.file = path;
  return kept.file;
}

bool KeptStreams::hold(const fs::path& path) {
  auto held = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (!*held) return false;
  held_.push_back(std::move(held));
  return true;
}

std::vector<InputFile> gather_inputs(const cli::PrintRequest& request, const InputSources& sources,
                                     KeptStreams& kept, Reporter& report) {
  std::vector<InputFile> files;
  for (const std::string& given : request.files) {
    const bool from_stdin = given == "-";
    InputFile file{from_stdin ? "standard input" : given, {}, {}, from_stdin};
    std::string error;
    if (from_stdin && sources.stdin_path.empty()) {
      file.path = kept.keep(given, sources.in, error);
    } else {
      file.path =
          from_stdin ? fs::path(sources.stdin_path) : fs::path(sources.working_directory) / given;
      // A regular file is read again by its path, so only streams need a copy.
      if (kind_of(file.path) == Kind::stream && read_again(request, given)) {
        if (from_stdin) {
          file.path = kept.keep(given, sources.in, error);
        } else {
          std::ifstream stream(file.path, std::ios::binary);
          file.path = kept.keep(given, stream, error);
        }
      } else if (kind_of(file.path) == Kind::stream && !kept.hold(file.path)) {
        error = "cannot be read";
        file.path.clear();
      }
    }
    if (file.path.empty()) {
      report.failure(file.shown, error);
      continue;
    }
    // This also checks the copies and the held streams; a stream passes without being opened.
    if (const std::string reason = unreadable_reason(sources.dos, file.path); !reason.empty()) {
      report.failure(file.shown, reason);
      continue;
    }
    // The header names the file as typed: it is read by that very path, from the working
    // directory, so no look-up is needed (10,000 names cost 10,000 opens, nothing more).
    file.header = from_stdin ? file.path.string() : given;
    files.push_back(std::move(file));
  }
  return files;
}

}  // namespace lorvane::batch
