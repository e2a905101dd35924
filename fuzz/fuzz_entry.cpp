// Number and code entry in the editors and dialogs, and dates of any value.
//
// Entry: a script of keys and clicks (fuzz_support.h) typed into one prompt over a record holding
// any values: the number entry itself, the margins and page dialogs, one printer code string,
// the whole code editor, the box characters and the page range. Never a crash or a hang; each
// prompt changes only its own fields, and the values it leaves keep the prompt's rules.
// Dates: any date and time words, any time in seconds, any number and width through the packing,
// the texts shown and printed, and the printed page header, whose shape no date changes.
//
// Input: byte 0 chooses (0-6 a prompt, 7 dates); for a prompt the next 362 bytes are the record's
// starting values and the rest the script; for dates the rest is read as numbers.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>

#include "fuzz_support.h"
#include "platform/clock.h"
#include "platform/test_machine/test_machine.h"
#include "print/code_string.h"
#include "print/dates.h"
#include "print/output_buffer.h"
#include "print/page_header.h"
#include "print/print_job.h"
#include "printer/box_editor.h"
#include "printer/code_editor.h"
#include "printmenu/print_options.h"
#include "printmenu/print_screens.h"
#include "shell/program.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace {

using namespace lorvane;
using fuzz::check;

constexpr std::size_t most_steps = 40;

enum Prompt : int { number, margins, page, code_string, code_editor, box_chars, page_range, dates };

// The byte range a field takes in the record.
struct Field {
  std::size_t offset;
  std::size_t size;
};

template <typename T>
Field field_of(const SettingsRecord& record, const T& member) {
  return {static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(&member) - record.bytes()),
          sizeof member};
}

// True when every byte outside the fields is as it was.
bool only_changed(const SettingsRecord& before, const SettingsRecord& after,
                  std::initializer_list<Field> fields) {
  for (std::size_t i = 0; i < settings_record_size; ++i) {
    const bool inside = std::any_of(fields.begin(), fields.end(), [&](const Field& f) {
      return i >= f.offset && i < f.offset + f.size;
    });
    if (!inside && before.bytes()[i] != after.bytes()[i]) return false;
  }
  return true;
}

void run_prompt(Prompt prompt, fuzz::Input& in) {
  fuzz::FuzzMachine machine(fuzz::machine_options(true, true));
  Program p(machine);
  SettingsRecord& s = p.settings;
  const auto start = in.take(settings_record_size);
  std::copy(start.begin(), start.end(), s.bytes());
  const std::uint8_t operand = in.byte();
  const std::uint16_t limit = in.word();
  fuzz::script_steps(machine, in.rest(), most_steps);
  ui::detect_video(p.kit);
  ui::mouse_reset(p.kit);
  p.run.menu_attr = s.attr_mark;
  const SettingsRecord before = s;

  switch (prompt) {
    case number: {
      std::optional<std::uint16_t> value;
      if (!fuzz::run_script([&] {
            value = ui::enter_number(p.kit, operand % 25, operand % 80, 1 + operand % 8, limit);
          })) {
        return;
      }
      check(!value || *value <= limit, "a number within the prompt's limit");
      break;
    }
    case margins:
      if (!fuzz::run_script([&] { printmenu::margins_dialog(p); })) return;
      check(only_changed(before, s, {field_of(s, s.left_margin), field_of(s, s.right_margin)}),
            "the margins dialog keeps to the margins");
      if (s.left_margin + 20 <= 0xFFFF) {
        check(s.right_margin == 0 || s.right_margin >= s.left_margin + 20,
              "the right margin clears the left one");
      }
      break;
    case page:
      if (!fuzz::run_script([&] { printmenu::page_dialog(p); })) return;
      check(only_changed(before, s,
                         {field_of(s, s.page_length), field_of(s, s.skip_lines),
                          field_of(s, s.lines_per_page_printed)}),
            "the page dialog keeps to the page");
      check(s.skip_lines <= s.page_length, "no more lines skipped than a page holds");
      check(s.lines_per_page_printed == s.page_length - s.skip_lines, "lines printed per page");
      break;
    case code_string: {
      const std::span<std::uint8_t> field =
          printer::code_field(s, operand % printer::code_field_count);
      const Field range{static_cast<std::size_t>(field.data() - s.bytes()), field.size()};
      if (!fuzz::run_script(
              [&] { printer::edit_code_string(p, field, "Code", 4 + operand % 12); })) {
        return;
      }
      check(only_changed(before, s, {range}), "a code string keeps to its field");
      break;
    }
    case code_editor:
      if (!fuzz::run_script([&] { printer::code_editor(p); })) return;
      check(only_changed(before, s, {{96, 88}}), "the code editor keeps to the code strings");
      break;
    case box_chars:
      if (!fuzz::run_script([&] { printer::edit_box_chars(p); })) return;
      check(only_changed(before, s, {field_of(s, s.user_box_chars)}),
            "the box editor keeps to the box characters");
      break;
    case page_range: {
      std::optional<print::PageRange> range;
      if (!fuzz::run_script([&] { range = printmenu::ask_page_range(p); })) return;
      check(!range || (range->first >= 1 && range->first <= range->last), "a range in order");
      check(only_changed(before, s, {}), "the record is left alone");
      break;
    }
    case dates:
      break;
  }
}

std::size_t emitted(void (*emit)(print::OutputBuffer&, const print::DateFields&),
                    const print::DateFields& date) {
  print::OutputBuffer out;
  emit(out, date);
  return out.size();
}

void run_dates(fuzz::Input& in) {
  const platform::DosStamp stamp{in.word(), in.word()};

  // Packing: whatever the words hold, unpacking gives fields within their bits, and a valid date
  // and time pack back into the same words.
  const platform::DosDate date = platform::unpack_dos_date(stamp.date);
  const platform::DosTime time = platform::unpack_dos_time(stamp.time);
  check(date.year >= 1980 && date.year <= 2107 && date.month <= 15 && date.day <= 31, "the date");
  check(time.hour <= 31 && time.minute <= 63 && time.second <= 62, "the time");
  check(platform::pack_dos_date(date) == stamp.date, "a date packs back");
  check(platform::pack_dos_time(time) == stamp.time, "a time packs back");

  // Any time in seconds becomes a stamp within the DOS years.
  std::int64_t seconds = 0;
  for (int i = 0; i < 8; ++i) seconds = seconds << 8 | in.byte();
  const platform::DosStamp clamped =
      platform::dos_stamp_from_time(static_cast<std::time_t>(seconds));
  const platform::DosDate clamped_date = platform::unpack_dos_date(clamped.date);
  check(clamped_date.month >= 1 && clamped_date.month <= 12 && clamped_date.day >= 1,
        "a real date");
  platform::time_from_dos_stamp(stamp);

  // The texts: fixed widths whatever the fields hold.
  print::DateTimeFields fields;
  print::read_file_date(fields, stamp);
  print::read_file_time(fields);
  print::DateFields any_date{in.word(), in.byte(), in.byte(), in.byte()};
  print::TimeFields any_time{in.byte(), in.byte(), in.byte(), in.byte()};
  for (const print::DateFields& d : {fields.date, any_date}) {
    check(emitted(print::emit_date, d) == 13, "a printed date takes 13 places");
    const std::string shown = print::date_text(d);
    check(shown.size() == 14 || shown == "BOGUS DATE!", "a shown date");
  }
  for (const print::TimeFields& t : {fields.time, any_time}) {
    print::OutputBuffer out;
    print::emit_time(out, t);
    check(out.size() == 9 && print::time_text(t).size() == 9, "a time takes 9 places");
  }
  char positions[8];
  const auto digits = static_cast<std::int8_t>(in.byte());
  const std::uint32_t value = static_cast<std::uint32_t>(in.word()) << 16 | in.word();
  const int count = print::number_positions(value, digits, in.byte() & 1, positions);
  check(count == std::clamp<int>(digits, 0, 5), "as many positions as asked, at most five");
  for (int i = 0; i < count; ++i) {
    check(positions[i] == ' ' || (positions[i] >= '0' && positions[i] <= '9'), "digits");
  }

  // The page header: the same shape for any date of the file and of the printout.
  SettingsRecord settings = SettingsRecord::defaults();
  settings.box_mode = in.byte() & 1;
  const std::string name = fuzz::text_of(in.take(in.byte() % 16));
  print::OutputBuffer plain;
  print::DateTimeFields usual;
  print::print_header(plain, settings, name, usual, platform::DosStamp{});
  print::OutputBuffer odd;
  print::DateTimeFields any;
  any.date = any_date;
  any.time = any_time;
  print::print_header(odd, settings, name, any, stamp);
  check(odd.size() == plain.size(), "no date changes the header's shape");

  // A Linux name of any bytes and length keeps the shape too.
  const std::string path = fuzz::text_of(in.take(in.byte()));
  print::OutputBuffer host;
  print::DateTimeFields same;
  print::print_header(host, settings, path, same, platform::DosStamp{}, print::OutputKind::raw,
                      print::HeaderName::host);
  check(host.size() == plain.size(), "a Linux name keeps the header's shape");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  const auto prompt = static_cast<Prompt>(in.byte() % 8);
  if (prompt == dates) {
    run_dates(in);
  } else {
    run_prompt(prompt, in);
  }
  return 0;
}
