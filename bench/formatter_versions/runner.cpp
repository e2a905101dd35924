// Formats a text with the settings given, as the print job does; compiled once against each
// version of the sources (`FORMAT_WITH` names the function, `lorvane` may be renamed).

#include <string>
#include <vector>

#include "compare.h"
#include "print/line_formatter.h"
#include "ui/settings_record.h"

namespace {

// Collects every byte written and always reports the whole span as written.
struct Port : lorvane::print::OutputPort {
  std::size_t write(std::span<const std::uint8_t> bytes) override {
    text.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return bytes.size();
  }
  std::string text;
};

}  // namespace

// Compiled twice with FORMAT_WITH set to a different name each time, which gives format_before and
// format_now from compare.h.
std::string FORMAT_WITH(const Settings& s, const std::string& text,
                        const std::vector<std::size_t>& cuts) {
  using namespace lorvane::print;
  lorvane::SettingsRecord settings = lorvane::SettingsRecord::defaults();
  settings.left_margin = static_cast<std::uint16_t>(s.left);
  settings.right_margin = static_cast<std::uint16_t>(s.right);
  settings.line_numbers = static_cast<std::uint8_t>(s.numbers);
  settings.box_mode = static_cast<std::uint8_t>(s.box);
  settings.print_mode = static_cast<std::uint8_t>(s.mode);
  settings.smart_mode = static_cast<std::uint8_t>(s.smart);
  settings.linefeed_strip = static_cast<std::uint8_t>(s.strip);
  settings.filter_on = static_cast<std::uint8_t>(s.filter);
  settings.trim_leading_spaces = static_cast<std::uint8_t>(s.trim);
  settings.lines_per_page_printed = static_cast<std::uint16_t>(s.lines);
  // Page length and compression are fixed, since Settings does not vary them.
  settings.page_length = 66;
  settings.compress_on = 0;
  // blank_box makes user box character 6 a space.
  if (s.blank_box) settings.user_box_chars[6] = ' ';
  FormatState state;
  JobState job;
  OutputBuffer out;
  Port port;
  job.output = &port;
  // The encoding number is cast directly, so compare's values 1, 2 and 3 must match TextEncoding.
  job.encoding = static_cast<TextEncoding>(s.encoding);
  job.output_kind = s.characters ? OutputKind::characters : OutputKind::raw;
  state.file_start = true;
  FormatContext context{settings, state, job, out};
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  std::size_t at = 0;
  for (std::size_t cut : cuts) {
    // Skips cuts that do not move forward or lie past the end: for a text of 10 bytes and cuts {0,
    // 5, 5, 12}, it formats only the block from 0 to 5 here.
    if (cut <= at || cut > text.size()) continue;
    format_block(context, std::span(bytes + at, cut - at));
    at = cut;
  }
  // Formats whatever follows the last cut used (5 to 10 in that example); finish_file then ends
  // the job.
  if (at < text.size()) format_block(context, std::span(bytes + at, text.size() - at));
  finish_file(context);
  return port.text;
}
