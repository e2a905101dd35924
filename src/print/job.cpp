#include "print/job.h"

#include <memory>

#include "print/print_job.h"

namespace lorvane::print {

JobResult run_job(const JobRequest& request, const JobServices& services, JobHost& host,
                  FormatHost& format) {
  // 350 KiB of buffers: on the heap, once a job.
  const auto state = std::make_unique<PrintState>();
  PrintState& s = *state;
  FormatState& f = s.format;
  const SettingsRecord& settings = request.settings;
  const bool counting = request.target.kind == OutputTarget::Kind::none;
  f.preview = counting;
  s.job.host = &format;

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

  f.abort_state = abort_code::go_on;
  f.line_open = false;
  JobContext job{s, settings, services, host};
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
  if (counting) {
    result.pages = f.page_number;
    // A file that ends right after a page break has no page of its own there.
    if (settings.print_mode == 0 && f.page_empty && result.pages > 1) --result.pages;
  }
  s.job.host = nullptr;
  return result;
}

}  // namespace lorvane::print
