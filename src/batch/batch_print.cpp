#include "batch/batch_print.h"

#include <filesystem>
#include <fstream>
#include <istream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <system_error>
#include <vector>

#include "platform/batch_machine.h"
#include "platform/machine.h"
#include "print/one_file_job.h"
#include "print/pdf_output.h"
#include "print/print_job.h"
#include "printmenu/output_device.h"
#include "shell/config_file.h"
#include "shell/file_encodings.h"
#include "shell/text_settings.h"

namespace lorvane::batch {

namespace fs = std::filesystem;

namespace {

constexpr std::uint16_t colour_segment = 0xB800;
constexpr std::uint16_t mono_segment = 0xB000;
constexpr std::uint16_t margin_gap = 20;
constexpr std::size_t device_name_max = 40;

// A file to print: as the user named it (for messages) and as the job names it.
struct InputFile {
  std::string shown;
  std::string job_name;
  fs::path path;
  bool from_stdin = false;
};

// The lines on standard error: failures, one a file, and the progress line while printing.
class Reporter {
 public:
  Reporter(std::ostream& err, bool progress) : err_(err), progress_(progress) {}

  void failure(const std::string& name, const std::string& reason) {
    end_progress();
    err_ << "lorvane: " << cli::printable(name) << ": " << reason << '\n';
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
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
      const fs::path candidate = base / ("lorvane-" + std::to_string(random()));
      if (fs::create_directory(candidate, error)) {
        fs::permissions(candidate, fs::perms::owner_all, error);
        directory_ = candidate;
        platform::remove_on_interrupt(directory_.string());
        return true;
      }
    }
    return false;
  }

  fs::path directory_;
  fs::path file_;
  std::string error_;
};

// The name the job is given: the name as typed when DOS finds that very file by it (the header
// shows it as the full screen shows a listed file), else the Linux path, which DOS takes as it
// is. A typed name that DOS reads as a device (lpt1.txt) or as another file never reaches it.
std::string job_name_for(platform::Dos& dos, const std::string& given, const fs::path& path) {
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
  FileEncodings(const shell::TextSettings& saved, std::optional<print::TextEncoding> asked)
      : saved_(saved), asked_(asked) {}
  print::TextEncoding of(const fs::path& path) const {
    return asked_ ? *asked_ : shell::file_encoding(saved_, shell::encoding_key(path.string()));
  }

 private:
  const shell::TextSettings& saved_;
  std::optional<print::TextEncoding> asked_;
};

// Answers the job and the formatter: the files in order, nothing ever asked, a write that fails
// given up at once.
class BatchHost final : public print::JobHost, public print::FormatHost {
 public:
  BatchHost(const std::vector<InputFile>& files, const FileEncodings& encodings, int copies,
            print::PrintState& state, Reporter& report)
      : files_(files), encodings_(encodings), copies_(copies), state_(state), report_(report) {}

  bool next_file(std::string& name, std::int16_t& copies) override {
    if (next_ >= files_.size()) return false;
    current_ = &files_[next_++];
    copy_ = 0;
    name = current_->job_name;
    copies = static_cast<std::int16_t>(copies_);
    return true;
  }
  // Standard input is named by what it is, not by the temporary file that holds it.
  std::string header_name(const std::string& name) override {
    return current_->from_stdin ? std::string(stdin_header_name) : name;
  }
  print::TextEncoding file_encoding(const std::string&) override {
    return encodings_.of(current_->path);
  }
  void file_inspected(const std::string&, const print::Inspection*) override {}
  void output_is_input() override {
    report_.failure(current_->shown, "is the output file: not printed into itself");
  }
  void file_started(const std::string&, std::uint64_t) override {
    ++copy_;
    report_.progress(current_->shown, copy_, copies_, 1);
  }
  void job_failed() override {
    // A write that was given up is told once the output is closed.
    if (state_.job.output_error == 0) report_.failure(current_->shown, "cannot be read");
  }

  bool input_waiting() override { return false; }
  std::optional<std::uint8_t> check_abort(bool) override { return std::nullopt; }
  void page_started(std::uint64_t page) override {
    if (current_ != nullptr) report_.progress(current_->shown, copy_, copies_, page);
  }
  void progress(std::uint64_t, bool) override {}
  bool single_sheet_pause(std::uint64_t) override { return true; }
  bool write_failed() override { return false; }

 private:
  const std::vector<InputFile>& files_;
  const FileEncodings& encodings_;
  int copies_;
  print::PrintState& state_;
  Reporter& report_;
  std::size_t next_ = 0;
  const InputFile* current_ = nullptr;
  int copy_ = 0;
};

// The formatter's host while pages are counted: nothing to show, nothing to ask.
class SilentFormat final : public print::FormatHost {
 public:
  bool input_waiting() override { return false; }
  std::optional<std::uint8_t> check_abort(bool) override { return std::nullopt; }
  void page_started(std::uint64_t) override {}
  void progress(std::uint64_t, bool) override {}
  bool single_sheet_pause(std::uint64_t) override { return true; }
  bool write_failed() override { return false; }
};

// Where the job's bytes go, and how a failure there is told.
struct Output {
  std::string shown;
  bool is_file = false;
  std::optional<platform::PaperSize> pdf_paper;  // the job goes as PDF onto this paper
  print::PdfOutput pdf;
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

// An output file gets exactly what the printer would, from its first byte (an existing file is
// replaced); a .pdf file gets the job as PDF, and only once the whole job is written.
bool open_output_file(platform::Dos& dos, const shell::TextSettings& text, const fs::path& path,
                      platform::DosHandle& handle, Output& output, std::string& failure) {
  std::error_code ignored;
  if (fs::is_directory(path, ignored)) {
    failure = "is a directory";
    return false;
  }
  platform::DosError error = platform::dos_error::none;
  if (print::is_pdf_name(path.string())) {
    error = print::create_pdf_file(dos, path.string(), true, output.pdf, handle);
    // A PDF cut short by an interrupt is never left beside the file it was to replace.
    if (error == platform::dos_error::none) platform::remove_on_interrupt(output.pdf.temp);
    output.pdf_paper = shell::job_paper(text, nullptr);
  } else {
    error = dos.create(platform::HostPath{path.string()}, 0, handle);
  }
  if (error == platform::dos_error::none) return true;
  failure = create_failure(error);
  return false;
}

// The saved output device, opened as the full screen's print opens it: Lpt1, Lpt2, or a typed
// name that is a print queue, a DOS device or a file appended to.
bool open_saved_device(platform::Dos& dos, const shell::TextSettings& text,
                       const SettingsRecord& settings, print::PrintState& s, Output& output,
                       std::string& failure) {
  const std::string name = printmenu::device_text(settings);
  output.shown = name;
  platform::DosHandle handle = 0;
  bool open = false;
  if (const auto queue = printmenu::pdf_queue(dos, text, settings, name)) {
    open = dos.open_queue(queue->name, handle, platform::QueueFormat::pdf) ==
           platform::dos_error::none;
    output.pdf_paper = shell::job_paper(text, &*queue);
  } else if (settings.device_choice != 2) {
    open = dos.open(name, platform::OpenMode::write, handle) == platform::dos_error::none;
  } else if (const platform::PrinterQueue* queue =
                 name.empty() || name.find_first_of("\\/:") != std::string::npos
                     ? nullptr
                     : platform::queue_named(dos.printer_queues(), name, device_name_max)) {
    open = dos.open_queue(queue->name, handle) == platform::dos_error::none;
  } else {
    open = dos.open(name, platform::OpenMode::write, handle) == platform::dos_error::none ||
           dos.create(name, 0, handle) == platform::dos_error::none;
    if (open) {
      std::uint64_t end = 0;
      dos.seek(handle, 0, platform::SeekOrigin::end, end);
      s.output_file = name;
      output.is_file = true;
    }
  }
  if (!open) {
    failure = not_ready(dos);
    return false;
  }
  s.output_handle = handle;
  return true;
}

bool open_output(platform::Machine& machine, const shell::TextSettings& text,
                 const SettingsRecord& settings, const cli::PrintRequest& request,
                 const fs::path& working_directory, const std::vector<InputFile>& files,
                 print::PrintState& s, Output& output, Reporter& report) {
  platform::Dos& dos = machine.dos();
  std::string failure;
  platform::DosHandle handle = 0;
  if (!request.output_file.empty()) {
    output.shown = request.output_file;
    output.is_file = true;
    const fs::path path = working_directory / request.output_file;
    for (const InputFile& file : files) {
      std::error_code error;
      if (fs::equivalent(file.path, path, error)) {
        // Replacing it would lose the text before it is printed.
        report.failure(output.shown, "is one of the files to print");
        return false;
      }
    }
    if (!open_output_file(dos, text, path, handle, output, failure)) {
      report.failure(output.shown, failure);
      return false;
    }
    s.output_handle = handle;
    s.output_file = path.string();
  } else if (!request.queue.empty()) {
    output.shown = request.queue;
    const std::vector<platform::PrinterQueue> queues = dos.printer_queues();
    const platform::PrinterQueue* queue =
        platform::queue_named(queues, request.queue, device_name_max);
    platform::QueueFormat format = platform::QueueFormat::raw;
    if (queue != nullptr && shell::job_format(text, *queue) == platform::QueueFormat::pdf) {
      format = platform::QueueFormat::pdf;
      output.pdf_paper = shell::job_paper(text, queue);
    }
    if (dos.open_queue(request.queue, handle, format) != platform::dos_error::none) {
      report.failure(output.shown, not_ready(dos));
      return false;
    }
    s.output_handle = handle;
  } else if (!open_saved_device(dos, text, settings, s, output, failure)) {
    report.failure(output.shown, failure);
    return false;
  }
  s.port.dos = &dos;
  s.port.handle = *s.output_handle;
  s.job.output = &s.port;
  s.job.output_kind = print::OutputKind::raw;
  if (output.pdf_paper) print::print_as_pdf(s, settings, *output.pdf_paper, output.pdf);
  return true;
}

// The text settings file beside the saved record (read, never written): how jobs go to each
// queue, the paper, each file's encoding.
shell::TextSettings load_batch_text_settings(platform::Machine& machine) {
  shell::ConfigFile config;
  shell::build_config_path(config, machine, colour_segment);
  shell::TextSettings text;
  text.path = shell::text_settings_path(config.config_path);
  shell::load_text_settings(text);
  return text;
}

void print_files(platform::Machine& machine, const SettingsRecord& settings,
                 const cli::PrintRequest& request, const fs::path& working_directory,
                 const std::vector<InputFile>& files, const shell::TextSettings& text,
                 const FileEncodings& encodings, Reporter& report) {
  platform::Dos& dos = machine.dos();
  auto state = std::make_unique<print::PrintState>();
  print::PrintState& s = *state;
  print::FormatState& f = s.format;
  Output output;
  if (!open_output(machine, text, settings, request, working_directory, files, s, output, report)) {
    print::close_job_handles(s, dos);
    print::settle_pdf_file(dos, output.pdf, false);
    platform::forget_on_interrupt(output.pdf.temp);
    return;
  }
  s.redirect_mode = false;
  f.preview = false;
  f.range_done = false;
  f.range_active = request.first_page.has_value();
  f.start_page = request.first_page.value_or(1);
  f.last_page = request.last_page.value_or(std::numeric_limits<std::uint64_t>::max());
  f.page_number = 1;
  BatchHost host(files, encodings, request.copies, s, report);
  s.job.host = &host;
  print::JobContext job{s, settings, machine, host};
  print::print_job(job);

  // The end of the job as the full screen's print ends it.
  if (f.abort_state != print::abort_code::at_sheet_pause && s.job.output_error == 0) {
    print::send_end_code(job);
    print::write_output(s);
  }
  if (output.pdf.port && s.job.output_error == 0 && !output.pdf.port->finish()) {
    s.job.output_error = 7;
  }
  if (s.job.output_error == 0) print::drain_output(s);
  // A printer may still refuse the job as it is ended.
  if (s.output_handle && dos.close(*s.output_handle) != platform::dos_error::none) {
    s.job.output_error = 7;
  }
  s.output_handle.reset();
  print::close_job_handles(s, dos);
  const bool whole = s.job.output_error == 0 && !s.job.write_failed;
  if (!print::settle_pdf_file(dos, output.pdf, whole)) s.job.output_error = 7;
  platform::forget_on_interrupt(output.pdf.temp);
  s.job.host = nullptr;
  report.end_progress();
  if (s.job.output_error != 0) {
    report.failure(output.shown,
                   output.is_file ? "cannot be written: disk full or write error" : not_ready(dos));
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
    shell::ConfigFile config;
    shell::build_config_path(config, machine, segment);
    if (shell::load_settings(config, settings)) break;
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
                                         const std::string& name, print::TextEncoding encoding) {
  auto state = std::make_unique<print::PrintState>();
  print::PrintState& s = *state;
  print::FormatState& f = s.format;
  SilentFormat counter;
  s.job.host = &counter;
  f.preview = true;
  f.abort_state = print::abort_code::go_on;
  f.range_done = false;
  s.redirect_mode = false;
  f.range_active = false;
  std::array<std::uint64_t, 4> pages{};
  for (std::uint8_t mode = 0; mode < 4; ++mode) {
    settings.print_mode = mode;
    f.page_number = 1;
    f.start_page = 1;
    print::OneFileJob file(name, encoding);
    print::JobContext job{s, settings, machine, file};
    print::print_job(job);
    // A file that ends right after a page break has no page of its own there.
    if (mode == 0 && f.page_empty && f.page_number > 1) --f.page_number;
    pages[mode] = f.page_number;
    print::close_job_handles(s, machine.dos());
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
    file.job_name = given == "-" ? file.path.string() : job_name_for(dos, given, file.path);
    files.push_back(std::move(file));
  }

  const shell::TextSettings text = load_batch_text_settings(machine);
  const FileEncodings encodings(text, request.encoding);
  if (request.count_pages) {
    for (const InputFile& file : files) {
      const std::array<std::uint64_t, 4> pages =
          count_pages(machine, settings, file.job_name, encodings.of(file.path));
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
