/*
 * Counts the sheets one item would take in each of the four print modes by running four counting
 * jobs side by side over a single read of its file. Each ModeCount owns a copy of the settings
 * with its mode set, its own PrintState, and a SheetCounter as the job's output, so the jobs share
 * only the input blocks. The file is read block by block. Each block goes to every mode still
 * going, and reading stops once each mode has finished its range or aborted. A failed read gives
 * no counts at all.
 */
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "platform/pdf/pdf_document.h"
#include "print/dates.h"
#include "print/inspection.h"
#include "print/job.h"
#include "print/line_formatter.h"
#include "print/page_header.h"
#include "print/pdf_port.h"
#include "print/print_job.h"

namespace lorvane::print {

namespace {

constexpr std::uint8_t carriage_return = 0x0D;
constexpr std::uint8_t form_feed = 0x0C;

// One mode's counting job: the copy a counting `run_job` prints of the item, laid out on sheets
// that are counted and never drawn.
class ModeCount {
 public:
  // Members are built in their declared order, so settings_ already carries the mode when the
  // sheet counter and the job context are made from it.
  ModeCount(const SettingsRecord& settings, std::uint8_t mode, const JobServices& services,
            JobHost& items)
      : settings_(with_mode(settings, mode)),
        state_(std::make_unique<PrintState>()),
        sheets_(page_printer_setup(settings_, TextEncoding::utf8, platform::pdf::locale_paper())),
        job_{*state_, settings_, services, items} {
    // Character output makes the header recode its box bytes to UTF-8, which matches the counter's
    // UTF-8 setup.
    state_->job.output = &sheets_;
    state_->job.output_kind = OutputKind::characters;
  }

  void start(const PrintItem& item, TextEncoding encoding, std::span<const std::uint8_t> head,
             const platform::DosStamp& stamp, FormatHost& quiet) {
    PrintState& s = *state_;
    FormatState& f = s.format;
    s.job.host = &quiet;
    s.job.encoding = encoding;
    s.job.tab_rule = item.tabs;
    f.abort_state = abort_code::go_on;
    f.line_open = false;
    send_start_codes(job_);
    // The first block is inspected for an indent to take off only when delete_left_margin is 1.
    if (settings_.delete_left_margin == 1) {
      const Inspection found = inspect_start(head, encoding);
      take_indent(s.job, &found);
    }
    reset_for_file(f, std::nullopt);
    read_today(job_.services.clock, s.dates);
    read_clock(job_.services.clock, s.dates.time);
    // The count starts at 1, or at header_lines (6) when a header is printed, so the header's
    // lines count toward the first page.
    f.page_lines = 1;
    if (settings_.header_off == 0) {
      print_header(s.out, settings_, item.name, s.dates, stamp, s.job.output_kind,
                   item.linux_name ? HeaderName::host : HeaderName::dos);
      f.page_lines = header_lines;
    }
    f.file_start = true;
    write_output(s);
    f.wrapped = false;
  }

  // False once this mode needs no more of the file.
  bool format(std::span<const std::uint8_t> block) {
    PrintState& s = *state_;
    FormatContext context{settings_, s.format, s.job, s.out};
    format_block(context, block);
    return !s.format.range_done && s.format.abort_state == abort_code::go_on;
  }

  // The end of the file and of the job, as a print has them; the sheets they take.
  std::uint64_t finish() {
    PrintState& s = *state_;
    FormatState& f = s.format;
    FormatContext context{settings_, f, s.job, s.out};
    finish_file(context);
    // The last line gets a carriage return unless the range ended on a feed. A form feed follows
    // only when the page is not empty, has lines, and was not already ended by a form feed.
    if (!f.range_ended_by_feed) s.out.emit_byte(carriage_return);
    if (!(f.last_char == form_feed || f.page_empty || f.page_lines == 0)) send_form_feed(job_);
    send_end_code(job_);
    write_output(s);
    // A job with nothing to print still takes a sheet, as its PDF does.
    return std::max<std::uint64_t>(sheets_.finish(), 1);
  }

 private:
  static SettingsRecord with_mode(SettingsRecord settings, std::uint8_t mode) {
    settings.print_mode = mode;
    return settings;
  }

  SettingsRecord settings_;
  std::unique_ptr<PrintState> state_;
  SheetCounter sheets_;
  JobContext job_;
};

}  // namespace

std::optional<std::array<std::uint64_t, 4>> count_pages_by_mode(const JobServices& services,
                                                                const SettingsRecord& settings,
                                                                const PrintItem& item) {
  platform::Dos& dos = services.files;
  platform::DosHandle handle = 0;
  if (dos.open(platform::HostPath{item.path}, platform::OpenMode::read, handle) !=
      platform::dos_error::none) {
    return std::nullopt;
  }
  platform::DosStamp stamp;
  dos.get_file_stamp(handle, stamp);
  // One buffer serves every mode. Its first read is also the head used to detect the encoding and
  // inspect the indent.
  std::vector<std::uint8_t> block(read_size);
  std::size_t got = 0;
  bool read = dos.read(handle, block.data(), block.size(), got) == platform::dos_error::none;
  const std::span<const std::uint8_t> head(block.data(), read ? got : 0);
  TextEncoding encoding = item.encoding;
  // Automatic encoding is resolved from at most encoding_sample_size bytes of the head. The last
  // argument says the sample is the whole file. If the first read failed, cp437 is taken.
  if (encoding == TextEncoding::automatic) {
    encoding = !read ? TextEncoding::cp437
                     : resolve_encoding(encoding, head.first(std::min(got, encoding_sample_size)),
                                        got < encoding_sample_size);
  }
  QuietFormat quiet;
  ListedItems none({});
  std::vector<std::unique_ptr<ModeCount>> counts;
  // All four jobs are started on the same head and stamp before any block is formatted.
  for (std::uint8_t mode = 0; mode < 4; ++mode) {
    counts.push_back(std::make_unique<ModeCount>(settings, mode, services, none));
    counts.back()->start(item, encoding, head, stamp, quiet);
  }
  std::array<bool, 4> going{true, true, true, true};
  bool left = true;
  // A failed read or a zero-byte read ends the loop. Another block is read only while some mode
  // still wants one, so a file every mode is done with is not read to its end.
  while (read && got > 0 && left) {
    left = false;
    for (std::size_t mode = 0; mode < counts.size(); ++mode) {
      if (!going[mode]) continue;
      going[mode] = counts[mode]->format(std::span<const std::uint8_t>(block.data(), got));
      left = left || going[mode];
    }
    if (left) read = dos.read(handle, block.data(), block.size(), got) == platform::dos_error::none;
  }
  dos.close(handle);
  // A failed read discards every mode's count.
  if (!read) return std::nullopt;
  std::array<std::uint64_t, 4> pages{};
  // Every mode is finished, including one that stopped early, so its last page and end codes are
  // counted.
  for (std::size_t mode = 0; mode < counts.size(); ++mode) pages[mode] = counts[mode]->finish();
  return pages;
}

}  // namespace lorvane::print
