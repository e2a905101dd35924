/*
 * Opens the print job's output and closes it again: a port, a print queue, a file or standard
 * output, and a PDF made through pdf_ when a queue's chosen format or a .pdf name calls for it.
 * Output::open picks the target and keeps the handle and the PDF paper size, attach hooks that
 * handle into the print state's port and job, and close ends the PDF, drains and closes the handle
 * and settles the PDF file. dos_ is set by open for any target but none and cleared by close.
 * While it is set, the destructor does the cleanup for a job that never reached close.
 */
#include "print/output.h"

#include <algorithm>
#include <vector>

namespace lorvane::print {

namespace {

// The device_choice value for a name the user typed, as against one of the two ports.
constexpr std::uint8_t typed_device = 2;

// A path names a file, and the print server need not be asked.
bool may_name_queue(const std::string& name) {
  // An empty name, or one holding a backslash, slash or colon, is never looked up among the
  // queues.
  return !name.empty() && name.find_first_of("\\/:") == std::string::npos;
}

std::string upper_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace

std::string device_name_text(const SettingsRecord& settings) {
  // device_name[1] holds the length, capped at device_name_max, and the characters start at index
  // 2. A zero byte ends the name early, so a length of 6 over "Lpt3\0\0" gives "Lpt3".
  const std::size_t count = std::min<std::size_t>(settings.device_name[1], device_name_max);
  std::string name;
  for (std::size_t i = 0; i < count && settings.device_name[2 + i] != 0; ++i) {
    name += static_cast<char>(settings.device_name[2 + i]);
  }
  return name;
}

std::string device_text(const SettingsRecord& settings) {
  switch (settings.device_name_ptr) {
    case device_ptr_lpt1:
      return "Lpt1";
    case device_ptr_lpt2:
      return "Lpt2";
    default:
      return device_name_text(settings);
  }
}

std::optional<platform::PrinterQueue> named_queue(platform::Dos& dos, const std::string& name) {
  if (!may_name_queue(name)) return std::nullopt;
  const std::vector<platform::PrinterQueue> queues = dos.printer_queues();
  const platform::PrinterQueue* queue = platform::queue_named(queues, name, device_name_max);
  if (queue == nullptr) return std::nullopt;
  return *queue;
}

std::optional<platform::PrinterQueue> pdf_queue(platform::Dos& dos, const QueueChoices& choices,
                                                const SettingsRecord& settings) {
  const std::string name = device_text(settings);
  const std::string upper = upper_ascii(name);
  std::uint8_t port = 0;
  // Matched case-blind: "prn" and "Lpt1" both give port 1.
  if (upper == "LPT1" || upper == "PRN") port = 1;
  if (upper == "LPT2") port = 2;
  std::optional<platform::PrinterQueue> queue;
  if (port != 0) {
    // The loop does not stop at a match, so when several queues have this port the last one listed
    // wins.
    for (const platform::PrinterQueue& each : dos.printer_queues()) {
      if (each.port == port) queue = each;
    }
  } else if (settings.device_choice == typed_device) {
    queue = named_queue(dos, name);
  }
  if (!queue || choices.format(*queue) != platform::QueueFormat::pdf) return std::nullopt;
  return queue;
}

Output::~Output() {
  // A job that never reached close leaves nothing open and no half-made PDF.
  if (dos_ == nullptr) return;
  if (handle_) dos_->close(*handle_);
  // false: the job was not whole.
  settle_pdf_file(*dos_, pdf_, false);
}

platform::DosError Output::open(const OutputTarget& target, platform::Dos& dos,
                                const QueueChoices& choices, const SettingsRecord& settings,
                                JobHost& host) {
  using Kind = OutputTarget::Kind;
  if (target.kind == Kind::none) return platform::dos_error::none;
  // dos_ is set before the open is tried, so a failed open still leaves the destructor to settle
  // any PDF file that was begun.
  dos_ = &dos;
  platform::DosHandle handle = 0;
  std::optional<platform::PaperSize> pdf_paper;
  platform::DosError error = platform::dos_error::none;
  switch (target.kind) {
    case Kind::device:
      error = open_device(dos, choices, settings, host, handle, pdf_paper);
      break;
    case Kind::queue: {
      platform::QueueFormat format = platform::QueueFormat::raw;
      if (const auto queue = named_queue(dos, target.name);
          queue && choices.format(*queue) == platform::QueueFormat::pdf) {
        format = platform::QueueFormat::pdf;
        pdf_paper = choices.paper(&*queue);
      }
      error = dos.open_queue(target.name, handle, format);
      break;
    }
    case Kind::file:
      error = open_file(target, dos, host, handle);
      // Only a .pdf name fills pdf_.file, and such a file takes the paper chosen for no queue.
      if (!pdf_.file.empty()) pdf_paper = choices.paper(nullptr);
      break;
    case Kind::standard_output:
      error = dos.open_standard_output(handle);
      is_file_ = true;
      break;
    case Kind::none:
      break;
  }
  if (error != platform::dos_error::none) return error;
  // The handle and paper are kept only after a successful open, so attach does nothing after a
  // failure.
  handle_ = handle;
  pdf_paper_ = pdf_paper;
  return platform::dos_error::none;
}

void Output::attach(PrintState& s, const SettingsRecord& settings) {
  if (!handle_) return;
  s.port.dos = dos_;
  s.port.handle = *handle_;
  s.job.output = &s.port;
  s.job.output_kind = OutputKind::raw;
  // Any PDF output replaces the raw port set up just above.
  if (pdf_paper_) print_as_pdf(s, settings, *pdf_paper_, pdf_);
}

// Lpt1 and Lpt2 are the ports (or the queues they stand for, when those want PDF). A typed name
// that names a print queue prints there and nothing else: a queue that takes no jobs must not
// leave a file of its name behind. A typed name ending in .pdf is a PDF file made whole; any
// other typed name is a device, or a file that is created when missing and appended to.
platform::DosError Output::open_device(platform::Dos& dos, const QueueChoices& choices,
                                       const SettingsRecord& settings, JobHost& host,
                                       platform::DosHandle& handle,
                                       std::optional<platform::PaperSize>& pdf_paper) {
  const std::string name = device_text(settings);
  const bool typed = settings.device_choice == typed_device;
  const std::optional<platform::PrinterQueue> queue = typed ? named_queue(dos, name) : std::nullopt;
  if (typed && !queue && is_pdf_name(name)) {
    const platform::DosError error = open_file(OutputTarget::dos_file(name), dos, host, handle);
    if (error == platform::dos_error::none) pdf_paper = choices.paper(nullptr);
    return error;
  }
  if (const auto wants_pdf = pdf_queue(dos, choices, settings)) {
    pdf_paper = choices.paper(&*wants_pdf);
    return dos.open_queue(wants_pdf->name, handle, platform::QueueFormat::pdf);
  }
  if (!typed) return dos.open(name, platform::OpenMode::write, handle);
  if (queue) return dos.open_queue(queue->name, handle);
  platform::DosError error = dos.open(name, platform::OpenMode::write, handle);
  // A missing file is created. Either way the write position then moves to the end, so output is
  // appended.
  if (error != platform::dos_error::none) error = dos.create(name, 0, handle);
  if (error != platform::dos_error::none) return error;
  std::uint64_t end = 0;
  dos.seek(handle, 0, platform::SeekOrigin::end, end);
  is_file_ = true;
  // file_path_ is left empty when the DOS name has no host path.
  if (dos.host_path(name, file_path_) != platform::dos_error::none) file_path_.clear();
  return platform::dos_error::none;
}

platform::DosError Output::open_file(const OutputTarget& target, platform::Dos& dos, JobHost& host,
                                     platform::DosHandle& handle) {
  platform::DosError error = platform::dos_error::none;
  if (is_pdf_name(target.name)) {
    // The PDF file is made inside the host's make_job_file. The callback returns the temporary
    // path on success and an empty string on failure.
    host.make_job_file([&] {
      error = create_pdf_file(dos, target.name, target.host_path, pdf_, handle);
      return error == platform::dos_error::none ? pdf_.temp : std::string();
    });
  } else if (target.host_path) {
    error = dos.create(platform::HostPath{target.name}, 0, handle);
  } else {
    error = dos.create(target.name, 0, handle);
  }
  if (error != platform::dos_error::none) return error;
  is_file_ = true;
  file_path_ = target.name;
  // A host path is kept as given; a DOS name is swapped for its host path, or cleared when it has
  // none.
  if (!target.host_path && dos.host_path(target.name, file_path_) != platform::dos_error::none) {
    file_path_.clear();
  }
  return platform::dos_error::none;
}

bool Output::close(PrintState& s, bool whole) {
  if (dos_ == nullptr) return true;
  // The PDF is finished, and the buffered output drained, only while no error has been recorded,
  // so bytes are never pushed after a failure.
  if (pdf_.port && s.job.output_error == 0 && !pdf_.port->finish()) s.job.output_error = 7;
  if (s.job.output_error == 0) drain_output(s);
  // A printer may still refuse the job as it is ended.
  if (handle_ && dos_->close(*handle_) != platform::dos_error::none) s.job.output_error = 7;
  handle_.reset();
  s.job.output = nullptr;
  s.job.output_kind = OutputKind::raw;
  s.port.detach();
  // The PDF file is kept as whole only when every write, the finish and the close went through.
  whole = whole && s.job.output_error == 0 && !s.job.write_failed;
  if (!settle_pdf_file(*dos_, pdf_, whole)) s.job.output_error = 7;
  // With dos_ cleared, a second close returns true and the destructor does nothing.
  dos_ = nullptr;
  return s.job.output_error == 0 && !s.job.write_failed;
}

}  // namespace lorvane::print
