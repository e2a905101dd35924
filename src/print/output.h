#pragma once
// Where a job's bytes go: the one place that decides, for every front end, between a file, a
// device, a print queue, raw bytes or PDF, and which paper. A .pdf file and a queue whose jobs
// go as PDF get the job through the page printer; a PDF file is made beside the one named and
// takes its place only when the whole job was written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/dos/dos.h"
#include "print/job_host.h"
#include "print/pdf_output.h"
#include "print/print_job.h"
#include "ui/settings_record.h"

namespace lorvane::print {

struct OutputTarget {
  enum class Kind : std::uint8_t {
    none,             // pages are counted, nothing is written
    device,           // the saved output device: Lpt1, Lpt2 or the typed name
    queue,            // a print queue by name
    file,             // a file replaced from its first byte
    standard_output,  // the process's standard output, written as it was given
  };
  Kind kind = Kind::none;
  std::string name;        // the queue's name, or the file's name
  bool host_path = false;  // the file's name is a Linux path, not a typed DOS name

  static OutputTarget none() { return {}; }
  static OutputTarget device() { return {Kind::device, {}, false}; }
  static OutputTarget queue(std::string name) { return {Kind::queue, std::move(name), false}; }
  static OutputTarget dos_file(std::string name) { return {Kind::file, std::move(name), false}; }
  static OutputTarget linux_file(std::string path) { return {Kind::file, std::move(path), true}; }
  static OutputTarget standard_output() { return {Kind::standard_output, {}, false}; }
};

// How jobs go to each queue, and on which paper: the user's choices over what the queue says.
class QueueChoices {
 public:
  virtual ~QueueChoices() = default;
  virtual platform::QueueFormat format(const platform::PrinterQueue& queue) const = 0;
  // The sheet a PDF is laid out on; null for a PDF file, which no queue prints.
  virtual platform::PaperSize paper(const platform::PrinterQueue* queue) const = 0;
};

// Each queue as it says, on the locale's paper.
class QueueDefaults : public QueueChoices {
 public:
  platform::QueueFormat format(const platform::PrinterQueue& queue) const override {
    return queue.format;
  }
  platform::PaperSize paper(const platform::PrinterQueue* queue) const override {
    return queue != nullptr ? queue->paper : platform::PaperSize{};
  }
};

// The name of the saved device: "Lpt1", "Lpt2" or the typed name.
std::string device_text(const SettingsRecord& settings);
// The typed device name.
std::string device_name_text(const SettingsRecord& settings);

inline constexpr std::size_t device_name_max = 40;

// The queue a typed device name names, in any case (a name over the record's 40 characters
// names the queue it begins); none for a path, a DOS device or no such queue.
std::optional<platform::PrinterQueue> named_queue(platform::Dos& dos, const std::string& name);

// The queue the saved device stands for when its jobs go as PDF: the queue Lpt1 (or PRN) or
// Lpt2 prints on, or the queue a typed name names. None for any other device, or a queue whose
// jobs go raw.
std::optional<platform::PrinterQueue> pdf_queue(platform::Dos& dos, const QueueChoices& choices,
                                                const SettingsRecord& settings);

// The open output of a job.
class Output {
 public:
  Output() = default;
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;
  ~Output();

  // Opens the target; the error when it cannot be opened.
  platform::DosError open(const OutputTarget& target, platform::Dos& dos,
                          const QueueChoices& choices, const SettingsRecord& settings,
                          JobHost& host);
  // Puts the open output on the job's port, through the page printer when it wants PDF.
  void attach(PrintState& s, const SettingsRecord& settings);
  // The end of the job's output: the PDF finished and what is held written (when nothing failed
  // before), the output closed, and a PDF file put in place when the job was `whole`. False when
  // any of that failed.
  bool close(PrintState& s, bool whole);

  // The job goes through the page printer: it gets the printer's pages, codes and all.
  bool is_pdf() const { return pdf_paper_.has_value(); }
  // The port that makes the PDF, once attached; null for raw output.
  PdfPort* pdf_port() { return pdf_.port ? &*pdf_.port : nullptr; }
  // The output is a file (appended to or replaced), so a failure is a full disk, not a printer.
  bool is_file() const { return is_file_; }
  // The Linux path of a file written to, to tell whether the job would read it.
  const std::string& file_path() const { return file_path_; }
  // Why a PDF file could not be made, in words; empty when the open error says it all.
  const std::string& failure() const { return pdf_.failure; }

 private:
  platform::DosError open_device(platform::Dos& dos, const QueueChoices& choices,
                                 const SettingsRecord& settings, JobHost& host,
                                 platform::DosHandle& handle,
                                 std::optional<platform::PaperSize>& pdf_paper);
  platform::DosError open_file(const OutputTarget& target, platform::Dos& dos, JobHost& host,
                               platform::DosHandle& handle);

  platform::Dos* dos_ = nullptr;
  std::optional<platform::DosHandle> handle_;
  std::optional<platform::PaperSize> pdf_paper_;  // the job goes as PDF onto this sheet
  PdfOutput pdf_;
  bool is_file_ = false;
  std::string file_path_;
};

}  // namespace lorvane::print
