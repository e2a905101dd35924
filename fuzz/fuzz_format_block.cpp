// Random text under random settings and text encodings through the line formatter, three
// times: whole, in random blocks, and one byte at a time. The bytes printed must be the same
// each time; the formatter must not crash, must keep within its buffer and must never write more
// than its bound. Printed as characters, the output is valid UTF-8 whatever the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "print/code_string.h"
#include "print/line_formatter.h"
#include "ui/settings_record.h"

namespace {

using namespace lorvane;

class CapturePort : public print::OutputPort {
 public:
  std::size_t write(std::span<const std::uint8_t> bytes) override {
    written.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return bytes.size();
  }
  std::string written;
};

// Takes bytes from the front of the input; zeros once it runs out.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::size_t left() const { return size_ - at_; }
  const std::uint8_t* rest() const { return data_ + at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// Whether the bytes are valid UTF-8: no stray or missing continuation bytes, no overlong forms,
// surrogates or characters past U+10FFFF.
bool valid_utf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[at]);
    std::size_t length = 1;
    char32_t ch = lead;
    if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      ch = lead & 0x07;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
      ch = lead & 0x0F;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
      ch = lead & 0x1F;
    } else if (lead >= 0x80) {
      return false;
    }
    if (at + length > text.size()) return false;
    for (std::size_t index = 1; index < length; ++index) {
      const auto byte = static_cast<std::uint8_t>(text[at + index]);
      if ((byte & 0xC0) != 0x80) return false;
      ch = (ch << 6) | (byte & 0x3F);
    }
    if ((length == 3 && (ch < 0x800 || (ch >= 0xD800 && ch < 0xE000))) ||
        (length == 4 && (ch < 0x10000 || ch > 0x10FFFF))) {
      return false;
    }
    at += length;
  }
  return true;
}

[[noreturn]] void fail(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// Everything a run starts from besides the text.
struct Setup {
  SettingsRecord settings = SettingsRecord::defaults();
  print::FormatState state;
  bool indent_found = false;
  std::uint16_t min_indent = 0;
  print::TextEncoding encoding = print::TextEncoding::cp437;
  print::OutputKind output_kind = print::OutputKind::raw;
};

Setup read_setup(Reader& in) {
  Setup setup;
  SettingsRecord& settings = setup.settings;
  // Margins are kept to a few thousand columns so that one input stays quick; everything else
  // takes any value the configuration file could hold.
  settings.left_margin = in.word() % 3000;
  settings.right_margin = in.word();
  settings.compress_left_margin = in.word() % 3000;
  settings.compress_right_margin = in.word();
  if (in.byte() & 1) {  // narrow lines, where wraps and tabs meet most
    settings.right_margin = static_cast<std::uint16_t>(settings.left_margin + in.byte() % 40);
  }
  settings.compress_on = in.byte() & 1;
  settings.line_numbers = in.byte() % 3;
  settings.print_mode = in.byte() % 5;
  settings.filter_on = in.byte() % 3;
  settings.box_mode = in.byte() % 3;
  settings.linefeed_strip = in.byte() % 3;
  settings.smart_mode = in.byte() % 3;
  settings.trim_leading_spaces = in.byte() % 3;
  settings.delete_left_margin = in.byte() % 3;
  settings.header_off = in.byte() & 1;
  settings.single_sheet = in.byte() % 3;
  settings.page_length = in.byte();
  settings.lines_per_page_printed = in.byte() % 8 == 0 ? in.word() : in.byte();
  for (auto& byte : settings.code_formfeed) byte = in.byte();
  for (auto& byte : settings.user_box_chars) byte = in.byte();

  print::FormatState& state = setup.state;
  state.file_start = true;
  state.range_active = in.byte() & 1;
  state.start_page = in.byte() % 8;
  state.last_page = state.start_page + in.byte() % 8;
  state.skipping = state.range_active && state.start_page > 1;
  state.preview = (in.byte() & 7) == 0;
  state.page_lines = in.byte() & 1 ? 6 : 1;

  setup.indent_found = in.byte() & 1;
  setup.min_indent = in.word() % 1200;
  // Code page 437 printed raw half the time, as every other run before the encodings came.
  const std::uint8_t text = in.byte();
  if (text & 1) {
    constexpr print::TextEncoding encodings[] = {
        print::TextEncoding::utf8, print::TextEncoding::latin1, print::TextEncoding::cp437};
    setup.encoding = encodings[(text >> 1) % 3];
    setup.output_kind = text & 8 ? print::OutputKind::characters : print::OutputKind::raw;
  }
  return setup;
}

// Formats the text in blocks of the lengths `next_length` gives, then ends the file.
template <typename NextLength>
std::string format(const Setup& setup, const std::uint8_t* text, std::size_t size,
                   NextLength next_length) {
  SettingsRecord settings = setup.settings;
  print::FormatState state = setup.state;
  CapturePort port;
  print::JobState job;
  job.output = &port;
  job.indent_found = setup.indent_found;
  job.min_indent = setup.min_indent;
  job.encoding = setup.encoding;
  job.output_kind = setup.output_kind;

  print::OutputBuffer out;
  print::FormatContext context{settings, state, job, out};
  // A line that may still wrap is held whole: in UTF-8 its characters take up to four bytes a
  // column, and a few marks of no width after each.
  const bool transcoded =
      setup.encoding != print::TextEncoding::cp437 || setup.output_kind != print::OutputKind::raw;
  const std::size_t held_most =
      print::OutputBuffer::capacity + (transcoded ? std::size_t{65536} * 4 * 32 : 0);
  for (std::size_t at = 0; at < size && !state.range_done;) {
    const std::size_t length = std::min(next_length(), size - at);
    print::format_block(context, {text + at, length});
    at += length;
    if (out.allocated() > held_most) fail("buffer grew");
  }
  print::finish_file(context);
  if (!out.empty()) fail("buffer left full");
  if (port.written.size() > print::format_output_bound(settings, size)) fail("bound");
  return port.written;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  const Setup setup = read_setup(in);
  std::uint64_t seed = in.word() | static_cast<std::uint64_t>(in.word()) << 16;
  const std::uint8_t* text = in.rest();
  const std::size_t length = in.left();

  const std::string whole = format(setup, text, length, [&] { return length; });
  const std::string bytes = format(setup, text, length, [] { return std::size_t{1}; });
  if (bytes != whole) fail("one byte at a time prints other bytes than the whole text");
  // Blocks from one byte to a little over three of the formatter's own.
  const std::string random = format(setup, text, length, [&] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const std::size_t limit = (seed >> 60) < 4 ? 16 : 3 * print::block_size + 16;
    return 1 + static_cast<std::size_t>((seed >> 33) % limit);
  });
  if (random != whole) fail("random blocks print other bytes than the whole text");
  // Characters are valid UTF-8 whatever the text held (invalid bytes print as U+FFFD); only the
  // form-feed code is sent as it stands.
  const std::span<const std::uint8_t> code = printer::code_bytes(setup.settings.code_formfeed);
  const bool ascii_code =
      std::all_of(code.begin(), code.end(), [](std::uint8_t byte) { return byte < 0x80; });
  if (setup.output_kind == print::OutputKind::characters && ascii_code && !valid_utf8(whole)) {
    fail("characters printed are not valid UTF-8");
  }
  return 0;
}
