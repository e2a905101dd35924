#include "batch/batch_print.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>
#include <vector>

#include "platform/batch_machine.h"
#include "platform/machine.h"
#include "print/job.h"
#include "config/config_file.h"
#include "config/file_encodings.h"
#include "config/queue_choices.h"
#include "config/text_settings.h"

namespace lorvane::batch {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t colour_segment = 0xB800;
constexpr std::uint16_t mono_segment = 0xB000;
constexpr std::uint16_t margin_gap = 20;

// A file to print: as the user named it (for messages), its Linux path and what its header
// box shows.
struct InputFile {
  std::string shown;
  std::string header;
  fs::path path;
  bool from_stdin = false;
};

// The lines on standard error: failures, one a file, and the progress line while printing.
class Reporter {
 public:
  Reporter(std::ostream& err, bool progress) : err_(err), progress_(progress) {}

  void failure(const std::string& name, const std::string& reason) {
    end_progress();
    // The reason may hold a print server's words.
    err_ << "lorvane: " << cli::printable(name) << ": " << cli::printable(reason) << '\n';
    failed_ = true;
  }
  void progress(const std::string& name, int copy, int copies, std::uint64_t page) {
    if (!progress_) return;
    err_ << "\rprinting " << cli::printable(name);
    if (copies > 1) err_ << " (copy " << copy << " of " << copies << ")";
    err_ << ", page " << page << "   " << std::flush;
    progress_shown_ = true;
  }
  void end_progress() {
    if (progress_shown_) err_ << '\n';
    progress_shown_ = false;
  }
  bool failed() const { return failed_; }

 private:
  std::ostream& err_;
  bool progress_;
  bool progress_shown_ = false;
  bool failed_ = false;
};

// Standard input, kept in a private temporary file for the job to read like any other; an
// interrupted command removes it too.
class StandardInput {
  static constexpr const char* stdin_file_name = "stdin";

 public:
  ~StandardInput() {
    std::error_code error;
    if (directory_.empty()) return;
    fs::remove_all(directory_, error);
    platform::forget_on_interrupt((directory_ / stdin_file_name).string());
    platform::forget_on_interrupt(directory_.string());
  }

  // The file holding standard input, read once however often "-" is named; empty when it could
  // not be kept (`error` says why).
  fs::path file(std::istream& in, std::string& error) {
    if (!file_.empty() || !error_.empty()) {
      error = error_;
      return file_;
    }
    if (!make_directory()) {
      error = error_ = "no temporary file for standard input";
      return {};
    }
    const fs::path path = directory_ / stdin_file_name;
    platform::remove_on_interrupt(path.string());
    std::ofstream out(path, std::ios::binary);
    char buffer[64 * 1024];
    while (out && in.read(buffer, sizeof buffer).gcount() > 0) out.write(buffer, in.gcount());
    if (in.bad()) error_ = "standard input cannot be read";
    if (!out.flush()) error_ = "no room for standard input in the temporary directory";
    error = error_;
    if (error_.empty()) file_ = path;
    return file_;
  }

 private:
  bool make_directory() {
    std::error_code error;
    const fs::path base = fs::temp_directory_path(error);
    if (error) return false;
    directory_ = platform::make_removable_directory(base.string(), "lorvane-");
    return !directory_.empty();
  }

  fs::path directory_;
  fs::path file_;
  std::string error_;
};

// The name the header box shows: the name as typed when DOS finds that very file by it (as the
// full screen shows a listed file), else the Linux path. A typed name that DOS reads as a device
// (lpt1.txt) or as another file is never shown for it.
std::string header_name_for(platform::Dos& dos, const std::string& given, const fs::path& path) {
  platform::DeviceName device{};
  if (!given.empty() && given.front() != '/' && !platform::parse_device_name(given, device)) {
    bool same = false;
    if (dos.same_file(given, platform::HostPath{path.string()}, same) ==
            platform::dos_error::none &&
        same) {
      return given;
    }
  }
  return path.string();
}

// Why the file cannot be printed; empty when it can be read.
std::string unreadable_reason(platform::Dos& dos, const InputFile& file) {
  std::error_code error;
  const fs::file_status status = fs::status(file.path, error);
  if (!fs::exists(status)) return "no such file";
  if (fs::is_directory(status)) return "is a directory";
  if (!fs::is_regular_file(status)) return "not a regular file";
  platform::DosHandle handle = 0;
  if (dos.open(platform::HostPath{file.path.string()}, platform::OpenMode::read, handle) !=
      platform::dos_error::none) {
    return "cannot be read: permission denied";
  }
  dos.close(handle);
  return {};
}

// The encoding each file is read in: the one the run asks for, else the one chosen for the file
// on the screen (kept in the text settings file beside the record's), else automatic.
class FileEncodings {
 public:
  FileEncodings(const config::TextSettings& saved, std::optional<print::TextEncoding> asked)
      : saved_(saved), asked_(asked) {}
  print::TextEncoding of(const fs::path& path) const {
    return asked_ ? *asked_ : config::file_encoding(saved_, config::encoding_key(path.string()));
  }

 private:
  const config::TextSettings& saved_;
  std::optional<print::TextEncoding> asked_;
};

// Answers the job and the formatter: the files in order, nothing ever asked, a write that fails
// given up at once.
class BatchHost final : public print::JobHost, public print::QuietFormat {
 public:
  BatchHost(const std::vector<InputFile>& files, const FileEncodings& encodings,
            const cli::PrintRequest& request, Reporter& report)
      : files_(files), encodings_(encodings), request_(request), report_(report) {}

  std::optional<print::PrintItem> next_item() override {
    if (next_ >= files_.size()) return std::nullopt;
    current_ = &files_[next_++];
    copy_ = 0;
    print::PrintItem item{current_->path.string(),
                          current_->from_stdin ? std::string(stdin_header_name) : current_->header,
                          static_cast<std::int16_t>(request_.copies), encodings_.of(current_->path),
                          std::nullopt};
    if (request_.first_page) {
      item.range =
          print::PageRange{*request_.first_page,
                           request_.last_page.value_or(std::numeric_limits<std::uint64_t>::max())};
    }
    return item;
  }
  // A PDF cut short by a signal is never left beside the file it was to replace.
  void make_job_file(const std::function<std::string()>& make) override {
    platform::make_removable([&] { return job_file_ = make(); });
  }
  void output_is_input(const print::PrintItem&) override {
    report_.failure(current_->shown, "is the output file: not printed into itself");
  }
  void file_started(const print::PrintItem&, std::uint64_t) override {
    ++copy_;
    report_.progress(current_->shown, copy_, request_.copies, 1);
  }
  void file_unreadable(const print::PrintItem&) override {
    report_.failure(current_->shown, "cannot be read");
  }
  void page_started(std::uint64_t page) override {
    if (current_ != nullptr) report_.progress(current_->shown, copy_, request_.copies, page);
  }

  ~BatchHost() override {
    if (!job_file_.empty()) platform::forget_on_interrupt(job_file_);
  }
  BatchHost(const BatchHost&) = delete;
  BatchHost& operator=(const BatchHost&) = delete;

 private:
  const std::vector<InputFile>& files_;
  const FileEncodings& encodings_;
  const cli::PrintRequest& request_;
  Reporter& report_;
  std::size_t next_ = 0;
  const InputFile* current_ = nullptr;
  int copy_ = 0;
  std::string job_file_;
};

std::string create_failure(platform::DosError error) {
  switch (error) {
    case platform::dos_error::path_not_found:
    case platform::dos_error::file_not_found:
      return "cannot be created: no such directory";
    case platform::dos_error::access_denied:
      return "cannot be created: permission denied";
    default:
      return "cannot be created";
  }
}

std::string not_ready(platform::Dos& dos) {
  const std::string& why = dos.device_failure();
  return why.empty() ? "printer not ready" : "printer not ready: " + why;
}

// Where the job goes: a file replaced from its first byte with exactly the printer's bytes (a
// .pdf file gets the pages as PDF), a print queue, or the saved device. Empty when the output
// file is refused, which is reported.
std::optional<print::OutputTarget> output_target(const cli::PrintRequest& request,
                                                 const fs::path& working_directory,
                                                 const std::vector<InputFile>& files,
                                                 Reporter& report) {
  if (!request.output_file.empty()) {
    const fs::path path = working_directory / request.output_file;
    std::error_code error;
    if (fs::is_directory(path, error)) {
      report.failure(request.output_file, "is a directory");
      return std::nullopt;
    }
    for (const InputFile& file : files) {
      if (fs::equivalent(file.path, path, error)) {
        // Replacing it would lose the text before it is printed.
        report.failure(request.output_file, "is one of the files to print");
        return std::nullopt;
      }
    }
    return print::OutputTarget::linux_file(path.string());
  }
  if (!request.queue.empty()) return print::OutputTarget::queue(request.queue);
  return print::OutputTarget::device();
}

// The text settings file beside the saved record (read, never written): how jobs go to each
// queue, the paper, each file's encoding.
config::TextSettings load_batch_text_settings(platform::Machine& machine) {
  config::ConfigFile config;
  config::build_config_path(config, machine, colour_segment);
  config::TextSettings text;
  text.path = config::text_settings_path(config.config_path);
  config::load_text_settings(text);
  return text;
}

void print_files(platform::Machine& machine, const SettingsRecord& settings,
                 const cli::PrintRequest& request, const fs::path& working_directory,
                 const std::vector<InputFile>& files, const config::TextSettings& text,
                 const FileEncodings& encodings, Reporter& report) {
  platform::Dos& dos = machine.dos();
  const std::optional<print::OutputTarget> target =
      output_target(request, working_directory, files, report);
  if (!target) return;
  const std::string shown = !request.output_file.empty() ? request.output_file
                            : !request.queue.empty()     ? request.queue
                                                         : print::device_text(settings);
  const config::SavedQueueChoices choices(text);
  BatchHost host(files, encodings, request, report);
  const print::JobResult result =
      print::run_job({settings, *target, false}, {dos, machine, choices}, host, host);
  report.end_progress();
  if (result.status == print::JobStatus::not_opened) {
    std::string why = not_ready(dos);
    if (target->kind == print::OutputTarget::Kind::file) {
      why = result.open_failure.empty() ? create_failure(result.open_error) : result.open_failure;
    }
    report.failure(shown, why);
  } else if (result.status == print::JobStatus::failed) {
    report.failure(shown, result.output_is_file ? "cannot be written: disk full or write error"
                                                : not_ready(dos));
  }
}

std::string page_word(std::uint64_t count) {
  return std::to_string(count) + (count == 1 ? " page" : " pages");
}

}  // namespace

SettingsRecord load_saved_settings(platform::Machine& machine, std::ostream& err) {
  SettingsRecord settings = SettingsRecord::defaults();
  // The colour screen's file first: a terminal in colours is the common case.
  for (const std::uint16_t segment : {colour_segment, mono_segment}) {
    config::ConfigFile config;
    config::build_config_path(config, machine, segment);
    if (config::load_settings(config, settings)) break;
    if (config.config_unreadable) {
      err << "lorvane: " << cli::printable(config.config_path)
          << ": cannot be read; the built-in settings are used\n";
      break;
    }
  }
  return settings;
}

std::string apply_overrides(SettingsRecord& settings, const cli::PrintRequest& request) {
  if (request.print_mode) settings.print_mode = static_cast<std::uint8_t>(*request.print_mode);
  if (request.header) settings.header_off = *request.header ? 0 : 1;
  if (request.line_numbers) settings.line_numbers = *request.line_numbers ? 1 : 0;
  // The margins in use are the compressed pair while compressed print is on.
  const bool compressed = settings.compress_on != 0;
  Le16& left = compressed ? settings.compress_left_margin : settings.left_margin;
  Le16& right = compressed ? settings.compress_right_margin : settings.right_margin;
  if (request.left_margin) left = static_cast<std::uint16_t>(*request.left_margin);
  if (request.right_margin) right = static_cast<std::uint16_t>(*request.right_margin);
  if ((request.left_margin || request.right_margin) && right != 0 && right < left + margin_gap) {
    return "the right margin (" + std::to_string(right) + ") must be 0 or at least the left (" +
           std::to_string(left) + ") + " + std::to_string(margin_gap);
  }
  if (request.page_length) {
    if (*request.page_length < settings.skip_lines) {
      return "a page of " + std::to_string(*request.page_length) + " lines is shorter than the " +
             std::to_string(settings.skip_lines) + " lines skipped at its end";
    }
    settings.page_length = static_cast<std::uint16_t>(*request.page_length);
    settings.lines_per_page_printed =
        static_cast<std::uint16_t>(settings.page_length - settings.skip_lines);
  }
  return {};
}

std::array<std::uint64_t, 4> count_pages(platform::Machine& machine, SettingsRecord settings,
                                         const std::string& path, print::TextEncoding encoding) {
  std::array<std::uint64_t, 4> pages{};
  const print::QueueDefaults choices;
  print::QuietFormat quiet;
  for (std::uint8_t mode = 0; mode < 4; ++mode) {
    settings.print_mode = mode;
    print::ListedItems file({{path, path, 1, encoding, std::nullopt}});
    pages[mode] = print::run_job({settings, print::OutputTarget::none(), false},
                                 {machine.dos(), machine, choices}, file, quiet)
                      .pages;
  }
  return pages;
}

int run_print(platform::Machine& machine, SettingsRecord settings, const cli::PrintRequest& request,
              const std::string& working_directory, BatchStreams streams) {
  Reporter report(streams.err, streams.progress);
  if (const std::string error = apply_overrides(settings, request); !error.empty()) {
    streams.err << "lorvane: " << error << '\n';
    return exit_usage;
  }
  platform::Dos& dos = machine.dos();
  StandardInput standard_input;
  std::vector<InputFile> files;
  for (const std::string& given : request.files) {
    InputFile file{given == "-" ? "standard input" : given, {}, {}, given == "-"};
    if (given == "-") {
      std::string error;
      file.path = standard_input.file(streams.in, error);
      if (file.path.empty()) {
        report.failure(file.shown, error);
        continue;
      }
    } else {
      file.path = fs::path(working_directory) / given;
    }
    if (const std::string reason = unreadable_reason(dos, file); !reason.empty()) {
      report.failure(file.shown, reason);
      continue;
    }
    file.header = given == "-" ? file.path.string() : header_name_for(dos, given, file.path);
    files.push_back(std::move(file));
  }

  const config::TextSettings text = load_batch_text_settings(machine);
  const FileEncodings encodings(text, request.encoding);
  if (request.count_pages) {
    for (const InputFile& file : files) {
      const std::array<std::uint64_t, 4> pages =
          count_pages(machine, settings, file.path.string(), encodings.of(file.path));
      streams.out << cli::printable(file.shown);
      for (std::size_t mode = 0; mode < pages.size(); ++mode) {
        streams.out << (mode == 0 ? ": " : ", ") << "mode " << mode << ": "
                    << page_word(pages[mode]);
      }
      streams.out << '\n';
    }
  } else if (!files.empty()) {
    print_files(machine, settings, request, working_directory, files, text, encodings, report);
  }
  streams.out.flush();
  return report.failed() ? exit_failed : exit_done;
}

}  // namespace lorvane::batch
