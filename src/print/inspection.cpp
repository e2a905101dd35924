/*
 * Scans the first bytes of a text file for form feeds, tabs, the longest line and the smallest
 * indent, and hands that indent to the job state. inspect_file_start reads the file into the
 * caller's area and settles the encoding. It then calls inspect_start, which runs inspect_bytes on
 * at most inspect_bytes_max bytes.
 */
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
  // Walks back at most most_steps bytes from the line feed, skipping carriage returns. On a
  // control byte, `at` is stepped forward again so it marks the line's first byte.
  for (int steps = 0; at > 0 && steps < most_steps; ++steps) {
    const std::uint8_t byte = bytes[--at];
    if (byte == carriage_return) continue;
    if (byte < 0x20) {
      ++at;
      break;
    }
    ++count;
  }
  // For UTF-8 the bytes from there to the line feed are counted again by display width, and an
  // invalid character takes one column.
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
  // Stopping one byte short of the end lets bytes[at + 1] be read after every line feed.
  for (std::size_t at = 0; at + 1 < bytes.size(); ++at) {
    const std::uint8_t byte = bytes[at];
    if (byte == 0x0C) result.formfeeds = true;
    if (byte == 0x09) result.tabs = true;
    // The first line feed is passed over, so the first line's length and the next line's indent
    // are never measured.
    if (byte != line_feed || ++line_feeds == 1) continue;
    result.longest_line = std::max(result.longest_line, line_length(bytes, at, encoding));
    // Counting starts two bytes past the line feed, so a line indented by four blanks counts 3. A
    // line that ends before any byte above 0x20 is ignored.
    if (const auto indent = indent_from(bytes, at + 2); indent && *indent <= result.min_indent) {
      result.min_indent = *indent;
      result.measured = true;
    }
    const std::uint8_t next = bytes[at + 1];
    // A line whose first byte is printable means not every line is indented.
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
  // In automatic mode more may be read for telling the encoding, as far as the area holds, but
  // never fewer than inspect_bytes_max.
  const std::size_t wanted =
      encoding == TextEncoding::automatic
          ? std::max(inspect_bytes_max, std::min(area.size(), encoding_sample_size))
          : inspect_bytes_max;
  const bool read = dos.read(handle, area.data(), wanted, got) == platform::dos_error::none;
  // The handle is closed before the read result is checked, so a failed read does not leave it
  // open.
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

void take_indent(JobState& job, const Inspection* result) {
  // Until a line is measured there is no common indent for the formatter to take away.
  job.indent_found = result != nullptr && result->indent_found && result->measured;
  // With no result, the default of 999 is kept.
  job.min_indent = result != nullptr ? result->min_indent : Inspection{}.min_indent;
}

}  // namespace lorvane::print
