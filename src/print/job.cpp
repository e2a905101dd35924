#include "print/job.h"

#include <memory>

#include "print/pdf_port.h"
#include "print/print_job.h"

namespace lorvane::print {

namespace {

// While pages are counted the job runs as a print into the sheet counter: the formatter's
// questions are answered as for a count, nothing is shown but the page numbers.
class CountingFormat : public FormatHost {
 public:
  explicit CountingFormat(FormatHost& host) : host_(host) {}
  bool input_waiting() override { return host_.input_waiting(); }
  std::optional<std::uint8_t> check_abort(bool) override { return host_.check_abort(true); }
  void page_started(std::uint64_t page) override { host_.page_started(page); }
  void progress(std::uint64_t, bool) override {}
  bool single_sheet_pause(std::uint64_t) override { return true; }
  bool write_failed() override { return false; }

 private:
  FormatHost& host_;
};

class CountingItems : public JobHost {
 public:
  explicit CountingItems(JobHost& host) : host_(host) {}
  std::optional<PrintItem> next_item() override { return host_.next_item(); }
  void file_unreadable(const PrintItem& item) override { host_.file_unreadable(item); }

 private:
  JobHost& host_;
};

// A PDF's bookmarks and title come from the files as they begin.
class PdfItems : public JobHost {
 public:
  PdfItems(JobHost& host, PdfPort& pdf) : host_(host), pdf_(pdf) {}
  std::optional<PrintItem> next_item() override { return host_.next_item(); }
  void make_job_file(const std::function<std::string()>& make) override {
    host_.make_job_file(make);
  }
  void output_opened() override { host_.output_opened(); }
  void file_inspected(const PrintItem& item, const Inspection* result) override {
    host_.file_inspected(item, result);
  }
  void output_is_input(const PrintItem& item) override { host_.output_is_input(item); }
  void file_started(const PrintItem& item, std::uint64_t size) override {
    // Copies of a file share its bookmark.
    if (item.path != last_path_) pdf_.start_file(item.name);
    last_path_ = item.path;
    host_.file_started(item, size);
  }
  void file_unreadable(const PrintItem& item) override { host_.file_unreadable(item); }
  void job_failed() override { host_.job_failed(); }

 private:
  JobHost& host_;
  PdfPort& pdf_;
  std::string last_path_;
};

}  // namespace

JobResult run_job(const JobRequest& request, const JobServices& services, JobHost& host,
                  FormatHost& format) {
  // 350 KiB of buffers: on the heap, once a job.
  const auto state = std::make_unique<PrintState>();
  PrintState& s = *state;
  FormatState& f = s.format;
  const SettingsRecord& settings = request.settings;
  const bool counting = request.target.kind == OutputTarget::Kind::none;
  CountingFormat counting_format(format);
  CountingItems counting_items(host);
  s.job.host = counting ? &counting_format : &format;

  JobResult result;
  Output output;
  result.open_error = output.open(request.target, services.files, services.choices, settings, host);
  if (result.open_error != platform::dos_error::none) {
    result.status = JobStatus::not_opened;
    result.open_failure = output.failure();
    return result;
  }
  result.output_is_file = output.is_file();
  // A PDF is the pages the printer would print, whatever the redirect says of raw files.
  const bool redirect = request.redirect && !output.is_pdf();
  s.redirect_mode = redirect;
  s.output_path = output.file_path();
  if (!counting) host.output_opened();
  output.attach(s, settings);
  std::optional<PdfItems> pdf_items;
  if (PdfPort* pdf = output.pdf_port()) {
    pdf->set_title(request.title);
    pdf_items.emplace(host, *pdf);
  }
  JobHost& items = counting ? counting_items : pdf_items ? static_cast<JobHost&>(*pdf_items) : host;
  std::optional<SheetCounter> sheets;
  if (counting) {
    sheets.emplace(page_printer_setup(settings, TextEncoding::utf8, platform::pdf::locale_paper()));
    s.job.output = &*sheets;
    s.job.output_kind = OutputKind::characters;
  }

  f.abort_state = abort_code::go_on;
  f.line_open = false;
  JobContext job{s, settings, services, items};
  const bool codes = !redirect || settings.redirect_codes_off != 1;
  if (codes) send_start_codes(job);
  if (!s.job.write_failed) result.unreadable = print_items(job);
  if (codes && f.abort_state != abort_code::at_sheet_pause && s.job.output_error == 0 &&
      !s.job.write_failed) {
    send_end_code(job);
    write_output(s);
  }
  const bool stopped = f.abort_state == abort_code::all ||
                       f.abort_state == abort_code::at_sheet_pause ||
                       (counting && f.abort_state == abort_code::this_file);
  if (!output.close(s, !stopped)) {
    result.status = JobStatus::failed;
  } else if (stopped) {
    result.status = JobStatus::cancelled;
  }
  if (sheets) {
    result.pages = sheets->finish();
    // A job with nothing to print still takes a sheet, as its PDF does.
    if (result.pages == 0 && result.unreadable == 0) result.pages = 1;
  }
  s.job.host = nullptr;
  return result;
}

}  // namespace lorvane::print
