/*
 * Prints the items a host names, one copy after another, through a shared PrintState. Each copy
 * opens its file, reads one first block that fixes the encoding and the optional indent
 * inspection, and writes the header. It then formats block after block and closes with a carriage
 * return and, where due, a form feed. Formatted bytes collect in the OutputBuffer until
 * write_output hands them to the job's output, letting the host retry or give up on a short write.
 * DosPort gathers small writes into held pieces of at most capacity bytes.
 */
#include "print/print_job.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "print/code_string.h"
#include "print/inspection.h"
#include "print/job.h"
#include "print/line_formatter.h"
#include "print/page_header.h"

namespace lorvane::print {

namespace {

constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t form_feed = 0x0C;

// How a copy ended: file_done lets the next copy or item follow, unreadable counts the item and
// moves on, and job_ends stops print_items at once.
enum class CopyEnd : std::uint8_t { file_done, unreadable, job_ends };

// Resetting the handle makes a second call do nothing, so the explicit close after the last block
// and the InputCloser's destructor never close it twice.
void close_input(PrintState& s, platform::Dos& dos) {
  if (!s.input_handle) return;
  dos.close(*s.input_handle);
  s.input_handle.reset();
}

// Closes the input file on every way out of a copy.
class InputCloser {
 public:
  InputCloser(PrintState& s, platform::Dos& dos) : s_(s), dos_(dos) {}
  ~InputCloser() { close_input(s_, dos_); }
  InputCloser(const InputCloser&) = delete;
  InputCloser& operator=(const InputCloser&) = delete;

 private:
  PrintState& s_;
  platform::Dos& dos_;
};

}  // namespace

// Without a range the file prints from page 1 to PageRange{}.last with no skipping; a range of 3
// to 5 gives start_page 3, last_page 5 and skipping true, while a range from page 1 skips nothing.
void reset_for_file(FormatState& f, const std::optional<PageRange>& range) {
  f.range_active = range.has_value();
  f.start_page = range ? range->first : 1;
  f.last_page = range ? range->last : PageRange{}.last;
  f.page_number = 1;
  f.range_done = false;
  f.skipping = f.range_active && f.start_page > 1;
  f.line_number = 1;
  // A new file starts at the left edge with nothing carried over from the file before.
  f.line_used = 0;
  f.pending_skip = 0;
  f.held_bytes = 0;
  f.lead_pending = false;
  f.range_ended_by_feed = false;
  f.blank_run = 0;
  f.after_lf = false;
  f.last_char = 0;
  f.page_empty = false;
  f.partial_length = 0;
}

namespace {

// The encoding chosen for the item, or the one its first bytes show (`head`, the file's first
// block; `read` false when it could not be read: code page 437).
TextEncoding item_encoding(const PrintItem& item, std::span<const std::uint8_t> head, bool read) {
  if (item.encoding != TextEncoding::automatic) return item.encoding;
  if (!read) return TextEncoding::cp437;
  // The sample is at most encoding_sample_size bytes of the block; the last argument is true when
  // the first read gave fewer bytes than that, as a short file does.
  return resolve_encoding(item.encoding, head.first(std::min(head.size(), encoding_sample_size)),
                          head.size() < encoding_sample_size);
}

bool same_path(const std::string& first, const std::string& second) {
  if (first.empty() || second.empty()) return false;
  std::error_code error;
  // An empty path never matches; equal strings match at once; otherwise the error_code overload
  // makes a missing path compare as different instead of throwing.
  return first == second || std::filesystem::equivalent(first, second, error);
}

// One copy of the item.
CopyEnd print_copy(JobContext& job, const PrintItem& item) {
  PrintState& s = job.state;
  FormatState& f = s.format;
  const SettingsRecord& settings = job.settings;
  platform::Dos& dos = job.services.files;

  s.job.first_sheet = true;
  s.job.sheet_count = 1;
  // The file is opened once a copy and its first block read once: the encoding and the
  // inspection come from that block, so a pipe or a FIFO prints as it streams by.
  InputCloser closer(s, dos);
  platform::DosHandle handle = 0;
  const bool opened = dos.open(platform::HostPath{item.path}, platform::OpenMode::read, handle) ==
                      platform::dos_error::none;
  std::uint64_t size = 0;
  platform::DosStamp stamp;
  std::size_t got = 0;
  bool read_failed = !opened;
  if (opened) {
    s.input_handle = handle;
    // A stream has no end to seek to: its size stays unknown (0).
    if (dos.seek(handle, 0, platform::SeekOrigin::end, size) == platform::dos_error::none) {
      std::uint64_t start = 0;
      // The seek to the end only measures the size; going back to 0 makes the first read start at
      // the file's beginning.
      dos.seek(handle, 0, platform::SeekOrigin::start, start);
    }
    dos.get_file_stamp(handle, stamp);
    read_failed =
        dos.read(handle, s.input.data(), s.input.size(), got) != platform::dos_error::none;
  }
  const std::span<const std::uint8_t> head(s.input.data(), read_failed ? 0 : got);
  s.job.encoding = item_encoding(item, head, !read_failed);
  s.job.tab_rule = item.tabs;
  // The inspection runs only with delete_left_margin 1 outside preview; take_indent and the host
  // get null when the first block could not be read.
  if (settings.delete_left_margin == 1 && !f.preview) {
    const std::optional<Inspection> found =
        read_failed ? std::nullopt : std::optional(inspect_start(head, s.job.encoding));
    take_indent(s.job, found ? &*found : nullptr);
    job.host.file_inspected(item, found ? &*found : nullptr);
  }
  // The reset comes before the checks below, so even a refused or unopened item leaves fresh
  // per-file fields.
  reset_for_file(f, item.range);

  // Appending to the file being read would feed the output back in without end.
  if (same_path(s.output_path, item.path)) {
    job.host.output_is_input(item);
    return CopyEnd::job_ends;
  }
  // The same-path check comes first, so an output file that cannot be opened as input still ends
  // the job rather than counting as unreadable.
  if (!opened) return CopyEnd::unreadable;

  if (!f.preview) {
    read_today(job.services.clock, s.dates);
    read_clock(job.services.clock, s.dates.time);
    job.host.file_started(item, size);
  }
  // The file before left characters on its last line: this one begins on a line of its own.
  if (f.line_open) {
    s.out.emit_byte(carriage_return);
    s.out.emit_byte(line_feed);
    f.line_open = false;
  }
  f.page_lines = 1;
  if (settings.header_off == 0) {
    print_header(s.out, settings, item.name, s.dates, stamp, s.job.output_kind,
                 item.linux_name ? HeaderName::host : HeaderName::dos);
    f.page_lines = header_lines;
  }
  // A refused sheet marks the abort as at_sheet_pause and ends the whole job.
  if (settings.single_sheet == 1 && !f.preview && !ask_for_sheet(s.job)) {
    f.abort_state = abort_code::at_sheet_pause;
    job.host.job_failed();
    return CopyEnd::job_ends;
  }
  f.file_start = true;
  if (!write_output(s)) return CopyEnd::job_ends;
  f.wrapped = false;

  FormatContext context{settings, f, s.job, s.out};
  // A read of 0 bytes is the end of the file; a failed read also leaves the loop and is reported
  // after finish_file.
  while (!read_failed && got > 0) {
    format_block(context, std::span<const std::uint8_t>(s.input.data(), got));
    // Leaving on a write failure, a finished range or any abort skips the remaining blocks, but
    // finish_file below still runs.
    if (s.job.write_failed || f.range_done || f.abort_state != abort_code::go_on) break;
    read_failed =
        dos.read(handle, s.input.data(), s.input.size(), got) != platform::dos_error::none;
  }
  finish_file(context);
  if (s.job.write_failed) {
    job.host.job_failed();
    return CopyEnd::job_ends;
  }
  if (read_failed) {
    write_output(s);
    return CopyEnd::unreadable;
  }
  // The abort code all sends one form feed and ends the job, unless the page range had already
  // finished.
  if (!f.range_done && f.abort_state == abort_code::all) {
    send_form_feed(job);
    write_output(s);
    return CopyEnd::job_ends;
  }
  close_input(s, dos);

  if (!s.redirect_mode && !f.range_ended_by_feed) {
    s.out.emit_byte(carriage_return);
    if (!write_output(s)) return CopyEnd::job_ends;
  }
  // No closing feed when the text ended with its own form feed, the page is empty, the sheet was
  // refused, no line is on the page, or redirect codes are off in redirect mode.
  const bool no_closing_feed = f.last_char == form_feed || f.page_empty ||
                               f.abort_state == abort_code::at_sheet_pause || f.page_lines == 0 ||
                               (s.redirect_mode && settings.redirect_codes_off == 1);
  if (!no_closing_feed) {
    send_form_feed(job);
    if (!write_output(s)) return CopyEnd::job_ends;
  }
  return CopyEnd::file_done;
}

}  // namespace

std::size_t DosPort::write(std::span<const std::uint8_t> bytes) {
  // Bytes that would overfill the held piece make it be written first; a failed flush answers 0,
  // which write_output sees as a short write. Example: 200 KiB held plus 100 KiB new flushes the
  // 200 KiB and holds the 100 KiB.
  if (held_.size() + bytes.size() > capacity && !flush()) return 0;
  if (bytes.size() >= capacity) return write_through(bytes);
  if (held_.capacity() < capacity) held_.reserve(capacity);
  held_.insert(held_.end(), bytes.begin(), bytes.end());
  return bytes.size();
}

bool DosPort::flush() {
  // Only the bytes written are erased, so the unwritten tail stays held for the next attempt.
  if (held_.empty()) return true;
  const std::size_t done = write_through(held_);
  held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(done));
  return held_.empty();
}

void DosPort::detach() {
  held_.clear();
  dos = nullptr;
}

std::size_t DosPort::write_through(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  if (dos == nullptr || dos->write(handle, bytes.data(), bytes.size(), done) != 0) return 0;
  return done;
}

int print_items(JobContext& job) {
  PrintState& s = job.state;
  int unreadable = 0;
  while (const std::optional<PrintItem> item = job.host.next_item()) {
    // A sheet refused in the file before does not keep the end code from this job.
    s.format.abort_state = abort_code::go_on;
    std::int16_t copies_left = item->copies;
    // The count is checked after each copy, so at least one copy prints: copies 3 gives three
    // calls, copies 0 gives one.
    for (;;) {
      const CopyEnd end = print_copy(job, *item);
      if (end == CopyEnd::job_ends) return unreadable;
      if (end == CopyEnd::unreadable) {
        ++unreadable;
        job.host.file_unreadable(*item);
        break;
      }
      // An abort after a finished copy drops the item's remaining copies; the next item starts
      // with go_on again.
      if (--copies_left <= 0 || s.format.abort_state != abort_code::go_on) break;
    }
  }
  return unreadable;
}

void send_start_codes(JobContext& job) {
  const SettingsRecord& settings = job.settings;
  OutputBuffer& out = job.state.out;
  // The init code always goes first, then whichever of the compress, pica, NLQ and special codes
  // are switched on, in that order.
  printer::send_code(out, settings.code_init);
  if (settings.compress_on != 0) printer::send_code(out, settings.code_compress);
  if (settings.pica_on != 0) printer::send_code(out, settings.code_pica);
  if (settings.nlq_on != 0) printer::send_code(out, settings.code_nlq);
  if (settings.special_on != 0) printer::send_code(out, settings.code_special);
  write_output(job.state);
}

void send_form_feed(JobContext& job) {
  if (job.state.format.preview) return;
  // Only buffered here; the bytes reach the output at the caller's next write_output.
  printer::send_code(job.state.out, job.settings.code_formfeed);
}

void send_end_code(JobContext& job) {
  printer::send_code(job.state.out, job.settings.code_end);
}

bool write_output(PrintState& s) {
  // Preview, an empty buffer or no output (page counting) discard the buffer and count as success.
  if (s.format.preview || s.out.empty() || s.job.output == nullptr) {
    s.out.clear();
    return true;
  }
  const auto bytes = s.out.view();
  std::size_t done = s.job.output->write(bytes);
  // Each short write sets the failure fields and asks the host; a retry sends only the bytes not
  // yet reported written.
  while (done < bytes.size()) {
    s.job.write_failed = true;
    s.job.output_error = 7;
    if (!write_failed_prompt(s.format, s.job)) {
      s.out.clear();
      return false;
    }
    done += s.job.output->write(bytes.subspan(done));
  }
  s.job.write_failed = false;
  s.job.output_error = 0;
  s.out.clear();
  return true;
}

bool drain_output(PrintState& s) {
  if (s.format.preview || s.job.output == nullptr) return true;
  // The same retry loop as write_output, run on the port's held bytes until flush empties them or
  // the host gives up.
  while (!s.port.flush()) {
    s.job.write_failed = true;
    s.job.output_error = 7;
    if (!write_failed_prompt(s.format, s.job)) return false;
  }
  s.job.write_failed = false;
  s.job.output_error = 0;
  return true;
}

}  // namespace lorvane::print
