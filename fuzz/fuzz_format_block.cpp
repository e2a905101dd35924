// Random blocks under random settings through the line formatter: it must not crash, must keep
// within its buffer and must never write more than its bound for a block.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/test_machine/test_machine.h"
#include "print/line_formatter.h"
#include "shell/settings_record.h"
#include "ui/kit.h"

namespace {

using namespace lorvane;

class CountingPort : public print::OutputPort {
 public:
  std::size_t write(std::span<const std::uint8_t> bytes) override {
    written += bytes.size();
    return bytes.size();
  }
  std::size_t written = 0;
};

// Takes bytes from the front of the input; zeros once it runs out.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  std::uint16_t word() { return static_cast<std::uint16_t>(byte() | byte() << 8); }
  std::size_t left() const { return size_ - at_; }
  const std::uint8_t* rest() const { return data_ + at_; }
  void skip(std::size_t count) { at_ += count < left() ? count : left(); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

platform::TestMachine& machine() {
  static platform::TestMachine instance;
  return instance;
}

[[noreturn]] void fail(const char* what) {
  std::fputs(what, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Reader in(data, size);
  SettingsRecord settings = SettingsRecord::defaults();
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

  print::FormatState state;
  state.file_start = true;
  state.range_active = in.byte() & 1;
  state.start_page = in.byte() % 8;
  state.last_page = static_cast<std::uint16_t>(state.start_page + in.byte() % 8);
  state.skipping = state.range_active && state.start_page > 1;
  state.preview = (in.byte() & 7) == 0;
  state.page_lines = in.byte() & 1 ? 6 : 1;

  CountingPort port;
  print::JobState job;
  job.output = &port;
  job.indent_found = in.byte() & 1;
  job.min_indent = in.word() % 1200;
  job.single_sheet_pause = [] { return true; };

  ui::Kit kit(machine(), settings);
  print::OutputBuffer out;
  print::FormatContext context{kit, state, job, out};

  while (in.left() > 0 && state.abort_state == 0 && !state.range_done) {
    const std::size_t length =
        std::min<std::size_t>(in.word() % (print::block_size + 1), in.left());
    std::vector<std::uint8_t> block(in.rest(), in.rest() + length);
    in.skip(length);
    const std::size_t before = port.written;
    print::format_block(context, block);
    if (port.written - before > print::format_output_bound(settings, length)) fail("bound");
    if (!out.empty()) fail("buffer left full");
    if (out.allocated() != print::OutputBuffer::capacity) fail("buffer grew");
    if (length == 0) break;
  }
  return 0;
}
