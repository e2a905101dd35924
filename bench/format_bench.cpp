// Speed of the line formatter over a large text, in the blocks the print job reads, with the
// output written to /dev/null. The text is the file named by LORVANE_BENCH_FILE (see
// compare_fold_pr.sh), else 16 MB generated here; the UTF-8 figures take the same text in UTF-8,
// and with its letters Cyrillic.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "print/line_formatter.h"
#include "text/text_encoding.h"
#include "ui/settings_record.h"

namespace {

using namespace lorvane;

// A machine with nothing attached whose key test costs what the terminal machine's does
// between its looks at the terminal: a read of the coarse clock and a comparison.
class BenchMachine : public platform::Machine {
 public:
  BenchMachine() : Machine(false) {}
  platform::AdapterAnswers adapter() const override { return {}; }
  platform::DosDate date() override { return {}; }
  platform::DosTime time_of_day() override { return {}; }
  void sleep(std::chrono::microseconds) override {}
  void tone(std::uint16_t, std::chrono::microseconds) override {}
  void bell(platform::BeepKind) override {}
  void idle() override {}
  std::string config_directory() override { return {}; }

 protected:
  void pump_input() override { benchmark::DoNotOptimize(std::chrono::steady_clock::now()); }
};

// Looks at the keyboard as the job's screen does; nothing is drawn.
class BenchHost : public print::FormatHost {
 public:
  explicit BenchHost(platform::Machine& machine) : machine_(machine) {}
  bool input_waiting() override { return machine_.key_waiting(); }
  std::optional<std::uint8_t> check_abort(bool) override {
    if (!machine_.key_waiting()) return std::nullopt;
    machine_.read_key();
    return print::abort_code::go_on;
  }
  void page_started(std::uint64_t) override {}
  void progress(std::uint64_t, bool) override {}
  bool single_sheet_pause(std::uint64_t) override { return true; }
  bool write_failed() override { return false; }

 private:
  platform::Machine& machine_;
};

// Writes to /dev/null a megabyte at a time, as a buffered file would: the figures are about
// formatting, not about the cost of a system call per block.
class NullPort : public print::OutputPort {
 public:
  NullPort() : file_(std::fopen("/dev/null", "wb")) {
    if (file_ != nullptr) std::setvbuf(file_, nullptr, _IONBF, 0);
    pending_.reserve(chunk + print::OutputBuffer::capacity);
  }
  ~NullPort() override {
    write_pending();
    if (file_ != nullptr) std::fclose(file_);
  }
  NullPort(const NullPort&) = delete;
  NullPort& operator=(const NullPort&) = delete;
  std::size_t write(std::span<const std::uint8_t> bytes) override {
    pending_.insert(pending_.end(), bytes.begin(), bytes.end());
    if (pending_.size() >= chunk) write_pending();
    return bytes.size();
  }

 private:
  static constexpr std::size_t chunk = 1 << 20;
  void write_pending() {
    if (file_ != nullptr && !pending_.empty())
      std::fwrite(pending_.data(), 1, pending_.size(), file_);
    pending_.clear();
  }
  std::FILE* file_;
  std::vector<std::uint8_t> pending_;
};

// Plain text as people print it: paragraphs of prose filled to 60-78 columns, indented blocks
// with tabs, a few long lines, small tables of box-drawing characters, one to three blank lines
// between paragraphs. compare_fold_pr.sh writes the same kind of text.
std::string generate_text(std::size_t size) {
  static const char* const words[] = {
      "the",     "quick",     "brown",        "fox",    "jumps", "over", "lazy",
      "dog",     "printer",   "page",         "of",     "and",   "to",   "in",
      "is",      "that",      "for",          "with",   "as",    "on",   "it",
      "be",      "this",      "paper",        "header", "text",  "a",    "line,",
      "margin.", "left-hand", "column_width", "sheet",  "form",  "feed", "mode"};
  std::mt19937 random(1993);
  const auto pick = [&](unsigned below) { return static_cast<unsigned>(random() % below); };
  const auto word = [&] { return std::string(words[pick(std::size(words))]); };
  std::string text;
  text.reserve(size + 4096);
  while (text.size() < size) {
    const unsigned kind = pick(100);
    if (kind < 75) {  // prose
      const unsigned width = 60 + pick(19);
      for (unsigned lines = 3 + pick(10); lines > 0; --lines) {
        const unsigned length = lines == 1 ? 10 + pick(width - 10) : width;
        std::string line = word();
        for (std::string next = word(); line.size() + 1 + next.size() <= length; next = word()) {
          line += ' ' + next;
        }
        text += line + '\n';
      }
    } else if (kind < 87) {  // an indented block
      for (unsigned lines = 3 + pick(13); lines > 0; --lines) {
        static const char* const indents[] = {"\t", "\t\t", "    ", "        "};
        std::string line = indents[pick(4)];
        const unsigned length = 10 + pick(61);
        while (line.size() < length) line += word() + ' ';
        if (pick(10) < 3) line += "\t" + word();
        text += line + '\n';
      }
    } else if (kind < 95) {  // long lines
      for (unsigned lines = 1 + pick(3); lines > 0; --lines) {
        std::string line = word();
        const unsigned length = 81 + pick(50);
        while (line.size() < length) line += (pick(4) == 0 ? " " : "/") + word();
        text += line + '\n';
      }
    } else {  // a table
      const unsigned cells = 2 + pick(4);
      const auto rule = [&](char left, char middle, char right) {
        std::string line(1, left);
        for (unsigned cell = 0; cell < cells; ++cell) {
          line += std::string(12, '\xC4') + (cell + 1 < cells ? middle : right);
        }
        return line + '\n';
      };
      text += rule('\xDA', '\xC2', '\xBF');
      for (unsigned rows = 2 + pick(5); rows > 0; --rows) {
        std::string line = "\xB3";
        for (unsigned cell = 0; cell < cells; ++cell) {
          std::string value = word().substr(0, 10);
          line += ' ' + value + std::string(11 - value.size(), ' ') + '\xB3';
        }
        text += line + '\n';
      }
      text += rule('\xC0', '\xC1', '\xD9');
    }
    text += std::string(1 + (pick(20) == 0 ? 2 : pick(20) < 3 ? 1 : 0), '\n');
  }
  return text;
}

const std::string& bench_text() {
  static const std::string text = [] {
    if (const char* path = std::getenv("LORVANE_BENCH_FILE")) {
      std::ifstream file(path, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(file), {});
    }
    return generate_text(16 << 20);
  }();
  return text;
}

// The text in UTF-8, its letters Cyrillic when `cyrillic`.
const std::string& utf8_text(bool cyrillic) {
  const auto convert = [](bool letters) {
    std::string text;
    std::array<std::uint8_t, 4> bytes{};
    for (const char ch : bench_text()) {
      const auto byte = static_cast<std::uint8_t>(ch);
      char32_t code = print::cp437_char(byte);
      if (byte < 0x80) code = byte;
      if (letters && byte >= 'a' && byte <= 'z') code = 0x430 + (byte - 'a');
      const std::size_t length = print::encode_utf8(code, bytes.data());
      text.append(reinterpret_cast<const char*>(bytes.data()), length);
    }
    return text;
  };
  static const std::string plain = convert(false);
  static const std::string letters = convert(true);
  return cyrillic ? letters : plain;
}

void format_text(benchmark::State& bench, void (*configure)(SettingsRecord&),
                 const std::string& text = bench_text(),
                 print::TextEncoding encoding = print::TextEncoding::cp437,
                 print::OutputKind kind = print::OutputKind::raw) {
  BenchMachine machine;
  SettingsRecord settings = SettingsRecord::defaults();
  configure(settings);
  BenchHost host(machine);
  NullPort port;
  std::vector<std::uint8_t> block(print::block_size);
  for (auto _ : bench) {
    print::FormatState state;
    state.file_start = true;
    print::JobState job;
    job.output = &port;
    job.host = &host;
    job.encoding = encoding;
    job.output_kind = kind;
    print::OutputBuffer out;
    print::FormatContext context{settings, state, job, out};
    for (std::size_t at = 0; at < text.size(); at += print::block_size) {
      const std::size_t length = std::min(print::block_size, text.size() - at);
      std::copy_n(text.data() + at, length, block.data());
      print::format_block(context, std::span(block).first(length));
    }
    print::finish_file(context);
    benchmark::DoNotOptimize(state.page_number);
  }
  bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text.size()));
}

// Mode 0, margins 0 and 80, smart mode.
void BM_FormatDefault(benchmark::State& bench) {
  format_text(bench, [](SettingsRecord&) {});
}

// Margins 10 and 70, line numbers, box translation, mode 2.
void BM_FormatBusy(benchmark::State& bench) {
  format_text(bench, [](SettingsRecord& settings) {
    settings.left_margin = 10;
    settings.right_margin = 70;
    settings.line_numbers = 1;
    settings.box_mode = 1;
    settings.print_mode = 2;
  });
}

void BM_FormatUtf8Raw(benchmark::State& bench) {
  format_text(
      bench, [](SettingsRecord&) {}, utf8_text(false), print::TextEncoding::utf8);
}

void BM_FormatUtf8Characters(benchmark::State& bench) {
  format_text(
      bench, [](SettingsRecord&) {}, utf8_text(false), print::TextEncoding::utf8,
      print::OutputKind::characters);
}

void BM_FormatCyrillicCharacters(benchmark::State& bench) {
  format_text(
      bench, [](SettingsRecord&) {}, utf8_text(true), print::TextEncoding::utf8,
      print::OutputKind::characters);
}

BENCHMARK(BM_FormatDefault)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatBusy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatUtf8Raw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatUtf8Characters)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FormatCyrillicCharacters)->Unit(benchmark::kMillisecond);

}  // namespace
