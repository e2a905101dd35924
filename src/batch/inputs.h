#pragma once
// The files a print command reads, each checked before the job starts: named files, FIFOs and
// character devices (process substitution too), and standard input. A stream is read as it
// comes, never kept whole, unless the job must read it more than once (copies, a name given
// twice, several page ranges): then it is kept in a private temporary directory first.

#include <filesystem>
#include <fstream>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "batch/reporter.h"
#include "cli/command_line.h"
#include "platform/dos/dos.h"

namespace lorvane::batch {

// A file to print: as the user named it (for messages), what its header box shows and the Linux
// path the job reads.
struct InputFile {
  std::string shown;
  std::string header;
  std::filesystem::path path;
  bool from_stdin = false;
};

// Streams kept whole for a job that reads them more than once, in one private temporary
// directory removed with this (and by an interrupting signal).
class KeptStreams {
 public:
  KeptStreams() = default;
  KeptStreams(const KeptStreams&) = delete;
  KeptStreams& operator=(const KeptStreams&) = delete;
  ~KeptStreams();

  // The file holding the stream `in` named `key`, read once however often it is asked for;
  // empty when it could not be kept (`error` says why).
  std::filesystem::path keep(const std::string& key, std::istream& in, std::string& error);

  // Opens the stream at `path` and holds it open while this lasts, so that a FIFO has its
  // writer before the job reads it (the job's own open does not wait for one, and would find
  // the end at once); false when it cannot be opened. Nothing is read through it.
  bool hold(const std::filesystem::path& path);

 private:
  struct Kept {
    std::filesystem::path file;
    std::string error;
  };
  bool make_directory();

  std::filesystem::path directory_;
  std::map<std::string, Kept> kept_;
  std::vector<std::unique_ptr<std::ifstream>> held_;
};

// Where the request's files come from. `stdin_path` opens standard input again ("/dev/stdin"),
// so that a pipe is read as it comes; empty, standard input is always kept from `in` first.
struct InputSources {
  platform::Dos& dos;
  std::string working_directory;
  std::istream& in;
  std::string stdin_path;
};

// The request's files that can be read, in order; each that cannot is reported.
std::vector<InputFile> gather_inputs(const cli::PrintRequest& request, const InputSources& sources,
                                     KeptStreams& kept, Reporter& report);

}  // namespace lorvane::batch
