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

#include "batch/inputs.h"
#include "batch/reporter.h"
#include "config/config_file.h"
#include "config/file_encodings.h"
#include "config/queue_choices.h"
#include "config/text_settings.h"
#include "platform/batch_machine.h"
#include "platform/machine.h"
#include "print/inspection.h"
#include "print/job.h"

namespace lorvane::batch {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t colour_segment = 0xB800;
constexpr std::uint16_t mono_segment = 0xB000;
constexpr std::uint16_t margin_gap = 20;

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

  // One item a file with its copies; with several page ranges one item a range, each copy
  // of the file all its ranges in turn (collated, as lp prints them).
  std::optional<print::PrintItem> next_item() override {
    const std::size_t ranges = request_.pages.size();
    if (ranges <= 1 || (range_ == 0 && round_ == 0)) {
      if (next_ >= files_.size()) return std::nullopt;
      current_ = &files_[next_++];
      copy_ = 0;
    }
    print::PrintItem item{current_->path.string(),
                          current_->from_stdin ? std::string(stdin_header_name) : current_->header,
                          static_cast<std::int16_t>(ranges <= 1 ? request_.copies : 1),
                          encodings_.of(current_->path),
                          std::nullopt,
                          request_.tabs,
                          true};
    if (ranges == 1) item.range = request_.pages.front();
    if (ranges > 1) {
      item.range = request_.pages[range_];
      item_copy_ = round_ + 1;
      if (++range_ == ranges) {
        range_ = 0;
        round_ = (round_ + 1) % request_.copies;
      }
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
    copy_ = request_.pages.size() > 1 ? item_copy_ : copy_ + 1;
    report_.progress(current_->shown, copy_, request_.copies, 1);
  }
  void file_unreadable(const print::PrintItem&) override {
    // Told once: the file's other ranges and copies are not tried.
    range_ = 0;
    round_ = 0;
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
  std::size_t range_ = 0;  // with several ranges: the next one of the current file
  int round_ = 0;          // and the copy it is in, from 0
  int item_copy_ = 0;      // the copy of the item handed out last, from 1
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
  if (request.output_file == "-") {
    for (const InputFile& file : files) {
      std::error_code error;
      if (fs::is_regular_file(file.path, error) &&
          fs::equivalent(file.path, "/dev/stdout", error)) {
        // Appending to the file being read would feed the output back in without end.
        report.failure(file.shown, "is standard output: not printed into itself");
        return std::nullopt;
      }
    }
    return print::OutputTarget::standard_output();
  }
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
  const std::string shown = request.output_file == "-"     ? std::string(standard_output_name)
                            : !request.output_file.empty() ? request.output_file
                            : !request.queue.empty()       ? request.queue
                                                           : print::device_text(settings);
  const config::SavedQueueChoices choices(text);
  BatchHost host(files, encodings, request, report);
  const print::JobResult result = print::run_job({settings, *target, false, request.title},
                                                 {dos, machine, choices}, host, host);
  report.end_progress();
  if (result.status == print::JobStatus::not_opened) {
    std::string why = not_ready(dos);
    if (target->kind == print::OutputTarget::Kind::file ||
        target->kind == print::OutputTarget::Kind::standard_output) {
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

std::string complete_request(cli::PrintRequest& request, bool input_is_terminal,
                             bool output_is_terminal) {
  if (request.files.empty()) {
    if (input_is_terminal) return "print needs a file: standard input is a terminal";
    request.files = {"-"};
  }
  // The printer's bytes and codes would act on the terminal.
  if (request.output_file == "-" && output_is_terminal) {
    return "standard output is a terminal: the printer's bytes are not written to it";
  }
  return {};
}

std::string apply_overrides(SettingsRecord& settings, const cli::PrintRequest& request) {
  if (request.print_mode) settings.print_mode = static_cast<std::uint8_t>(*request.print_mode);
  if (request.wrap) settings.smart_mode = *request.wrap == cli::WrapRule::smart ? 1 : 0;
  if (request.header) settings.header_off = *request.header ? 0 : 1;
  if (request.line_numbers) settings.line_numbers = *request.line_numbers ? 1 : 0;
  // The margins in use are the compressed pair while compressed print is on.
  const bool compressed = settings.compress_on != 0;
  Le16& left = compressed ? settings.compress_left_margin : settings.left_margin;
  Le16& right = compressed ? settings.compress_right_margin : settings.right_margin;
  if (request.left_margin) left = static_cast<std::uint16_t>(*request.left_margin);
  if (request.right_margin) right = static_cast<std::uint16_t>(*request.right_margin);
  if (request.wrap == cli::WrapRule::none) {
    if (request.right_margin.value_or(0) != 0) {
      return "--wrap=none prints with no right margin: leave --right out";
    }
    right = 0;
  }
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

std::optional<std::array<std::uint64_t, 4>> count_pages(platform::Machine& machine,
                                                        const SettingsRecord& settings,
                                                        const std::string& path,
                                                        print::TextEncoding encoding,
                                                        print::TabRule tabs) {
  print::PrintItem item;
  item.path = path;
  item.name = path;
  item.encoding = encoding;
  item.tabs = tabs;
  const print::QueueDefaults choices;
  return print::count_pages_by_mode({machine.dos(), machine, choices}, settings, item);
}

int run_print(platform::Machine& machine, SettingsRecord settings, const cli::PrintRequest& request,
              const std::string& working_directory, BatchStreams streams) {
  Reporter report(streams.err, streams.progress);
  if (const std::string error = apply_overrides(settings, request); !error.empty()) {
    streams.err << "lorvane: " << error << '\n';
    return exit_usage;
  }
  KeptStreams kept;
  const std::vector<InputFile> files = gather_inputs(
      request, {machine.dos(), working_directory, streams.in, streams.stdin_path}, kept, report);

  const config::TextSettings text = load_batch_text_settings(machine);
  const FileEncodings encodings(text, request.encoding);
  if (request.count_pages) {
    for (const InputFile& file : files) {
      const std::optional<std::array<std::uint64_t, 4>> pages =
          count_pages(machine, settings, file.path.string(), encodings.of(file.path), request.tabs);
      if (!pages) {
        report.failure(file.shown, "cannot be read");
        continue;
      }
      streams.out << cli::printable(file.shown);
      for (std::size_t mode = 0; mode < pages->size(); ++mode) {
        streams.out << (mode == 0 ? ": " : ", ") << "mode " << mode << ": "
                    << page_word((*pages)[mode]);
      }
      streams.out << '\n';
    }
  } else if (!files.empty()) {
    print_files(machine, settings, request, working_directory, files, text, encodings, report);
  }
  if (!streams.out.flush()) report.failure(std::string(standard_output_name), "cannot be written");
  return report.failed() ? exit_failed : exit_done;
}

}  // namespace lorvane::batch
