#include "print/inspection.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "print/line_formatter.h"
#include "print/page_header.h"
#include "print/print_job.h"

namespace lorvane::print {

namespace {

constexpr std::uint8_t line_feed = 0x0A;
constexpr std::uint8_t carriage_return = 0x0D;
constexpr int most_steps = 999;

// The printable bytes before the line feed at `at`, back to the previous control byte; in
// UTF-8 the columns their characters take.
std::uint16_t line_length(std::span<const std::uint8_t> bytes, std::size_t at,
                          TextEncoding encoding) {
  const std::size_t end = at;
  std::uint16_t count = 0;
  for (int steps = 0; at > 0 && steps < most_steps; ++steps) {
    const std::uint8_t byte = bytes[--at];
    if (byte == carriage_return) continue;
    if (byte < 0x20) {
      ++at;
      break;
    }
    ++count;
  }
  if (encoding != TextEncoding::utf8) return count;
  count = 0;
  for (std::size_t from = at; from < end;) {
    const Decoded decoded = decode_char(bytes.subspan(from, end - from), encoding);
    if (decoded.length == 0) {  // cut by the line end: invalid, one column
      ++count;
      ++from;
      continue;
    }
    if (decoded.ch != carriage_return) {
      count = static_cast<std::uint16_t>(count + (decoded.valid ? display_width(decoded.ch) : 1));
    }
    from += decoded.length;
  }
  return count;
}

// The blanks and control bytes from `from` on, up to the first byte above 0x20; nothing for a
// line that ends (or data that ends) first.
std::optional<std::uint16_t> indent_from(std::span<const std::uint8_t> bytes, std::size_t from) {
  std::uint16_t count = 0;
  for (std::size_t at = from;; ++at) {
    if (at >= bytes.size()) return std::nullopt;
    const std::uint8_t byte = bytes[at];
    if (byte == carriage_return || byte == line_feed) return std::nullopt;
    if (byte > 0x20) return count;
    if (++count == most_steps) return count;
  }
}

}  // namespace

Inspection inspect_bytes(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
  Inspection result;
  int line_feeds = 0;
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
    const std::uint8_t byte = bytes[at];
    if (byte == 0x0C) result.formfeeds = true;
    if (byte == 0x09) result.tabs = true;
    if (byte != line_feed || ++line_feeds == 1) continue;
    result.longest_line = std::max(result.longest_line, line_length(bytes, at, encoding));
    if (const auto indent = indent_from(bytes, at + 2); indent && *indent <= result.min_indent) {
      result.min_indent = *indent;
      result.measured = true;
    }
    const std::uint8_t next = bytes[at + 1];
    if (next != carriage_return && next != line_feed && next > 0x20) result.indent_found = false;
  }
  if (!result.measured) result.min_indent = 1000;
  return result;
}

std::optional<Inspection> inspect_file_start(platform::Dos& dos, const platform::HostPath& path,
                                             std::span<std::uint8_t> area, TextEncoding encoding) {
  platform::DosHandle handle = 0;
  if (path.path.empty() ||
      dos.open(path, platform::OpenMode::read, handle) != platform::dos_error::none) {
    return std::nullopt;
  }
  std::size_t got = 0;
  const std::size_t wanted =
      encoding == TextEncoding::automatic
          ? std::max(inspect_bytes_max, std::min(area.size(), encoding_sample_size))
          : inspect_bytes_max;
  const bool read = dos.read(handle, area.data(), wanted, got) == platform::dos_error::none;
  dos.close(handle);
  if (!read) return std::nullopt;
  return inspect_start(std::span<const std::uint8_t>(area.data(), got),
                       resolve_encoding(encoding, area.first(got), got < wanted));
}

Inspection inspect_start(std::span<const std::uint8_t> bytes, TextEncoding encoding) {
  Inspection result =
      inspect_bytes(bytes.first(std::min(bytes.size(), inspect_bytes_max)), encoding);
  if (result.indent_found) ++result.min_indent;
  return result;
}

std::optional<std::array<std::uint64_t, 4>> count_pages_by_mode(platform::Dos& dos,
                                                                const SettingsRecord& settings,
                                                                const PrintItem& item) {
  platform::DosHandle handle = 0;
  if (dos.open(platform::HostPath{item.path}, platform::OpenMode::read, handle) !=
      platform::dos_error::none) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> block(read_size);
  std::size_t got = 0;
  bool read = dos.read(handle, block.data(), block.size(), got) == platform::dos_error::none;
  TextEncoding encoding = item.encoding;
  if (read) {
    encoding =
        resolve_encoding(encoding, std::span(block.data(), std::min(got, encoding_sample_size)),
                         got < encoding_sample_size);
  }
  // One counting job a mode, as run_job sets it up with no output.
  struct Count {
    SettingsRecord settings;
    std::unique_ptr<PrintState> state = std::make_unique<PrintState>();
    bool done = false;
  };
  QuietFormat quiet;
  std::array<Count, 4> counts{Count{settings}, Count{settings}, Count{settings}, Count{settings}};
  for (std::uint8_t mode = 0; mode < counts.size(); ++mode) {
    Count& count = counts[mode];
    count.settings.print_mode = mode;
    FormatState& f = count.state->format;
    JobState& job = count.state->job;
    f.preview = true;
    job.host = &quiet;
    job.encoding = encoding;
    job.tab_rule = item.tabs;
    f.abort_state = abort_code::go_on;
    f.line_open = false;
    reset_for_file(f, std::nullopt);
    f.page_lines = settings.header_off == 0 ? header_lines : 1;
    f.file_start = true;
    f.wrapped = false;
  }
  bool left = true;
  while (read && got > 0 && left) {
    left = false;
    for (Count& count : counts) {
      if (count.done) continue;
      PrintState& s = *count.state;
      FormatContext context{count.settings, s.format, s.job, s.out};
      format_block(context, std::span<const std::uint8_t>(block.data(), got));
      s.out.clear();
      count.done = s.format.range_done || s.format.abort_state != abort_code::go_on;
      left = left || !count.done;
    }
    if (left) read = dos.read(handle, block.data(), block.size(), got) == platform::dos_error::none;
  }
  dos.close(handle);
  if (!read) return std::nullopt;
  std::array<std::uint64_t, 4> pages{};
  for (std::size_t mode = 0; mode < counts.size(); ++mode) {
    PrintState& s = *counts[mode].state;
    FormatContext context{counts[mode].settings, s.format, s.job, s.out};
    finish_file(context);
    pages[mode] = s.format.page_number;
    // A file that ends right after a page break has no page of its own there.
    if (mode == 0 && s.format.page_empty && pages[mode] > 1) --pages[mode];
  }
  return pages;
}

void take_indent(JobState& job, const Inspection* result) {
  // Until a line is measured there is no common indent for the formatter to take away.
  job.indent_found = result != nullptr && result->indent_found && result->measured;
  job.min_indent = result != nullptr ? result->min_indent : Inspection{}.min_indent;
}

}  // namespace lorvane::print
