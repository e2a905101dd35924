#include "printmenu/output_device.h"

#include <optional>
#include <vector>

#include "browser/file_list.h"
#include "print/code_string.h"
#include "print/pdf_port.h"
#include "print/print_job.h"
#include "printmenu/device_list.h"
#include "printmenu/print_menu.h"
#include "printmenu/print_screens.h"
#include "shell/program.h"
#include "shell/text_settings.h"
#include "ui/keyboard.h"
#include "ui/mouse.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace lorvane::printmenu {

namespace {

constexpr std::size_t device_name_max = 40;
constexpr std::uint8_t redirect_name_max = 65;
constexpr std::uint8_t error_attr = 0x4E;  // yellow on red

void move_cursor(ui::Kit& kit, int row, int col) {
  kit.screen.cursor_row = static_cast<std::uint8_t>(row);
  kit.screen.cursor_col = static_cast<std::uint8_t>(col);
  ui::set_cursor(kit);
}

bool is_tagged(std::uint8_t m) {
  return m == browser::marker::tagged || m == browser::marker::today_tagged;
}

struct DeviceHandle {
  platform::DosHandle handle = 0;
  std::string file;  // the typed name when it is a file (or a DOS device) appended to
};

// Opens the current device for writing. A typed name that names a print queue opens that queue
// and nothing else: a queue that takes no jobs must not leave a file of its name behind. Any
// other typed name is appended to, and created when missing if `create` says so.
bool open_device(Program& p, bool create, DeviceHandle& device) {
  platform::Dos& dos = p.machine.dos();
  const std::string name = device_text(p.settings);
  if (p.settings.device_choice != 2) {
    return dos.open(name, platform::OpenMode::write, device.handle) == platform::dos_error::none;
  }
  const std::string queue = named_queue(p, name);
  if (!queue.empty()) return dos.open_queue(queue, device.handle) == platform::dos_error::none;
  bool open = dos.open(name, platform::OpenMode::write, device.handle) == platform::dos_error::none;
  if (!open && create) open = dos.create(name, 0, device.handle) == platform::dos_error::none;
  if (!open) return false;
  std::uint64_t end = 0;
  dos.seek(device.handle, 0, platform::SeekOrigin::end, end);
  device.file = name;
  return true;
}

// The names the job will read: the tagged entries of the page, or the entry under the cursor.
std::vector<std::string> job_file_names(Program& p) {
  ui::CursorKeeper keep(p.kit);
  const int cursor_row = p.kit.screen.cursor_row;
  const int cursor_col = p.kit.screen.cursor_col;
  const auto saved_name = p.file_list.current_name;
  std::vector<std::string> names;
  const auto read_at = [&](int row, int col) {
    p.kit.screen.cursor_row = static_cast<std::uint8_t>(row);
    p.kit.screen.cursor_col = static_cast<std::uint8_t>(col);
    browser::read_screen_name(p);
    names.push_back(browser::current_name_text(p.file_list));
  };
  for (int row = browser::slot_top_row; row <= browser::slot_bottom_row; ++row) {
    for (int col = browser::first_slot_col; col <= browser::last_slot_col;
         col += browser::slot_step) {
      if (!browser::slot_empty(p, row, col) && is_tagged(browser::slot_marker(p, row, col))) {
        read_at(row, col);
      }
    }
  }
  if (names.empty()) read_at(cursor_row, cursor_col);
  p.file_list.current_name = saved_name;
  return names;
}

// True when `target` is one of the files the job is about to read: writing it would lose the
// text before it is printed.
bool target_is_job_file(Program& p, const std::string& target) {
  for (const std::string& name : job_file_names(p)) {
    if (!name.empty() && print::same_file(p.machine.dos(), name, target)) return true;
  }
  return false;
}

// A message in the redirect window for 90 hundredths of a second.
void redirect_message(Program& p, std::string_view text) {
  ui::put_text_at(p.kit, 2, 8, text, error_attr);
  ui::beep(p.kit, ui::beep_warning);
  ui::delay(p.kit, 90);
}

void redirect_write_error(Program& p, platform::DosError error) {
  redirect_message(p, error == platform::dos_error::access_denied
                          ? "WRITE PROTECT ON / Too many Files"
                          : "WRITE ERROR!  Disk in drive? ");
}

// The redirect file exists: Y empties it, N or Esc leaves it.
bool confirm_overwrite(Program& p) {
  ui::put_text_at(p.kit, 3, 9, " File Exist!  Overwrite? (y/n)", p.kit.screen.text_attr);
  for (;;) {
    const std::uint8_t answer = ui::to_upper(platform::key_char(ui::read_key(p.kit)));
    if (answer == 'Y') return true;
    if (answer == 'N' || answer == 0x1B) return false;
  }
}

// The job into the open redirect file, then its end code; the file is closed afterwards. With
// `pdf` the job's bytes are printed by the page printer into it. True when the whole job was
// written.
bool print_into(Program& p, platform::DosHandle handle, PdfOutput* pdf) {
  print::PrintState& s = p.print;
  s.output_handle = handle;
  s.output_file.clear();  // the files to print were checked before the target was emptied
  s.port.dos = &p.machine.dos();
  s.port.handle = handle;
  s.job.output = &s.port;
  s.job.output_kind = print::OutputKind::raw;
  if (pdf != nullptr) {
    print::print_as_pdf(s, p.settings, shell::job_paper(p.text_settings, nullptr), *pdf);
  }
  s.format.preview = false;
  s.format.range_active = false;
  s.format.start_page = 1;

  JobScreen screen(p);
  screen.run();

  s.format.page_number = 1;
  const auto written = [&] { return s.job.output_error == 0 && !s.job.write_failed; };
  if (p.settings.redirect_codes_off != 1 && written()) {
    print::JobContext job{s, p.settings, p.machine, screen};
    print::send_end_code(job);
    print::write_output(s);
  }
  bool whole = written() && s.format.abort_state != print::abort_code::all &&
               s.format.abort_state != print::abort_code::at_sheet_pause;
  if (pdf != nullptr && written() && !pdf->port->finish()) whole = false;
  if (written()) print::drain_output(s);
  whole = whole && written();
  print::close_job_handles(s, p.machine.dos());
  s.job.write_failed = false;
  s.job.output_error = 0;
  p.shell.rescan_request = true;
  return whole;
}

}  // namespace

void show_output_is_input(Program& p) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  open_framed_box(kit, 7, 20, 11, 57, error_attr);
  ui::put_text_at(kit, 9, 22, "The output file is to be printed!", error_attr);
  ui::beep(kit, ui::beep_warning);
  ui::delay(kit, 90);
  ui::restore_window(kit);
}

std::string device_name_text(const SettingsRecord& settings) {
  const std::size_t count = std::min<std::size_t>(settings.device_name[1], device_name_max);
  std::string name;
  for (std::size_t i = 0; i < count && settings.device_name[2 + i] != 0; ++i) {
    name += static_cast<char>(settings.device_name[2 + i]);
  }
  return name;
}

void store_device_name(SettingsRecord& settings, std::string_view text) {
  text = text.substr(0, device_name_max);
  settings.device_name[1] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    settings.device_name[2 + i] = static_cast<std::uint8_t>(text[i]);
  }
  settings.device_name[2 + text.size()] = 0;
}

std::string device_text(const SettingsRecord& settings) {
  switch (settings.device_name_ptr) {
    case device_ptr_lpt1:
      return "Lpt1";
    case device_ptr_lpt2:
      return "Lpt2";
    default:
      return device_name_text(settings);
  }
}

void set_device_choice(SettingsRecord& settings, std::uint8_t choice) {
  static constexpr std::uint16_t codes[] = {device_ptr_lpt1, device_ptr_lpt2, device_ptr_named};
  settings.device_choice = choice >= 2 ? 2 : choice;
  settings.device_name_ptr = codes[settings.device_choice];
}

void select_next_device(Program& p) {
  SettingsRecord& settings = p.settings;
  set_device_choice(settings, settings.device_choice >= 2 ? 0 : settings.device_choice + 1);
  // The device is not opened to try it (nothing came of that but the wait on a print server
  // that does not answer, which would hold the screen): the print server is asked for its
  // queues in the background instead, for the list that shows them.
  p.machine.dos().ask_printer_queues();
}

void reselect_device(Program& p) {
  for (int i = 0; i < 3; ++i) select_next_device(p);
}

void enter_device_name(Program& p) {
  ui::Kit& kit = p.kit;
  SettingsRecord& settings = p.settings;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  open_framed_box(kit, 12, 20, 19, 62, settings.attr_normal);
  kit.screen.win_left = 21;
  ui::put_text_at(kit, 13, 21,
                  "Input the output device here.\rExample: PRN      FILENAME     COM1\r\r\r\r"
                  "If a FILE, will APPEND to it.",
                  settings.attr_normal);
  {
    const ui::WindowKeeper field(kit);
    clear_area(kit, 16, 21, 16, 61, settings.attr_highlight);
  }
  kit.screen.text_attr = settings.attr_highlight;
  move_cursor(kit, 16, 21);
  ui::cursor_show(kit);
  ui::InputRecord record(static_cast<std::uint8_t>(device_name_max));
  ui::input_line(kit, record);
  if (!record.abandoned()) store_device_name(settings, record.text());
  ui::restore_window(kit);
  ui::cursor_hide(kit);
}

std::string named_queue(Program& p, const std::string& name) {
  // A path names a file, and the print server need not be asked.
  if (name.empty() || name.find_first_of("\\/:") != std::string::npos) return {};
  const std::vector<platform::PrinterQueue> queues = p.machine.dos().printer_queues();
  const platform::PrinterQueue* queue = platform::queue_named(queues, name, device_name_max);
  return queue != nullptr ? queue->name : std::string();
}

std::optional<platform::PrinterQueue> pdf_queue(platform::Dos& dos, const shell::TextSettings& text,
                                                const SettingsRecord& settings,
                                                const std::string& name) {
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(ui::to_upper(static_cast<std::uint8_t>(c)));
  std::uint8_t port = 0;
  if (upper == "LPT1" || upper == "PRN") port = 1;
  if (upper == "LPT2") port = 2;
  // A path names a file, and the print server need not be asked.
  if (port == 0 && (settings.device_choice != 2 || name.empty() ||
                    name.find_first_of("\\/:") != std::string::npos)) {
    return {};
  }
  const std::vector<platform::PrinterQueue> queues = dos.printer_queues();
  const platform::PrinterQueue* queue = nullptr;
  if (port != 0) {
    for (const platform::PrinterQueue& each : queues) {
      if (each.port == port) queue = &each;
    }
  } else {
    queue = platform::queue_named(queues, name, device_name_max);
  }
  if (queue == nullptr || shell::job_format(text, *queue) != platform::QueueFormat::pdf) return {};
  return *queue;
}

bool open_output_device(Program& p, PdfOutput& pdf) {
  print::PrintState& s = p.print;
  platform::Dos& dos = p.machine.dos();
  DeviceHandle device;
  const std::string name = device_text(p.settings);
  bool open = false;
  std::optional<platform::PrinterQueue> queue;
  if (p.settings.device_choice == 2 && print::is_pdf_name(name) && named_queue(p, name).empty()) {
    open =
        print::create_pdf_file(dos, name, false, pdf, device.handle) == platform::dos_error::none;
    if (open) device.file = name;
  } else if ((queue = pdf_queue(dos, p.text_settings, p.settings, name))) {
    open = dos.open_queue(queue->name, device.handle, platform::QueueFormat::pdf) ==
           platform::dos_error::none;
  } else {
    open = open_device(p, true, device);
  }
  if (!open) {
    s.job.output_error = 7;
    ui::beep(p.kit, ui::beep_warning);
    return false;
  }
  s.output_handle = device.handle;
  s.output_file = device.file;
  s.port.dos = &dos;
  s.port.handle = device.handle;
  s.job.output = &s.port;
  s.job.output_kind = print::OutputKind::raw;
  if (!pdf.file.empty() || queue) {
    print::print_as_pdf(s, p.settings, shell::job_paper(p.text_settings, queue ? &*queue : nullptr),
                        pdf);
  }
  return true;
}

bool settle_pdf_output(Program& p, PdfOutput& pdf, bool whole) {
  return print::settle_pdf_file(p.machine.dos(), pdf, whole);
}

void show_device_failure(Program& p, int row, int col, int width, std::uint8_t attr) {
  put_plain_text(p.kit, row, col, width, p.machine.dos().device_failure(), attr);
}

void send_form_feed_now(Program& p) {
  platform::Dos& dos = p.machine.dos();
  DeviceHandle device;
  if (open_device(p, false, device)) {
    const auto bytes = printer::code_bytes(p.settings.code_formfeed);
    std::size_t done = 0;
    dos.write(device.handle, bytes.data(), bytes.size(), done);
    dos.close(device.handle);
  }
  show_form_feed_sent(p);
}

void redirect_to_file(Program& p) {
  ui::Kit& kit = p.kit;
  SettingsRecord& settings = p.settings;
  print::PrintState& s = p.print;
  s.redirect_mode = true;
  s.format.page_number = 1;
  const std::uint8_t single_sheet = settings.single_sheet;
  settings.single_sheet = 0;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  const browser::SlotPosition list_slot{kit.screen.cursor_row, kit.screen.cursor_col};
  const auto at_list_cursor = [&] {
    kit.screen.cursor_row = list_slot.row;
    kit.screen.cursor_col = list_slot.col;
  };

  open_framed_box(kit, 0, 0, 4, 79, kit.screen.text_attr);
  bool window_open = true;
  ui::put_text_at(kit, 0, 2, " Enter Filename to Redirect: > to:", kit.screen.text_attr);
  kit.screen.text_attr = settings.attr_today;
  move_cursor(kit, 2, 1);
  ui::cursor_show(kit);
  ui::InputRecord record(redirect_name_max);
  ui::input_line(kit, record);
  ui::cursor_hide(kit);

  const std::string name(record.text());
  at_list_cursor();
  if (!name.empty()) {
    platform::Dos& dos = p.machine.dos();
    platform::DosHandle handle = 0;
    std::uint8_t attr = 0;
    platform::DosError error = platform::dos_error::none;
    bool go = false;
    const bool as_pdf = print::is_pdf_name(name);
    PdfOutput pdf;
    const auto create = [&] {
      error = as_pdf ? print::create_pdf_file(dos, name, false, pdf, handle)
                     : dos.create(name, 0, handle);
      go = error == platform::dos_error::none;
      if (!go) redirect_write_error(p, error);
    };
    if (dos.get_attributes(name, attr) != platform::dos_error::none) {
      create();
    } else if (target_is_job_file(p, name)) {
      redirect_message(p, "That file is to be printed: choose another name.");
    } else if (confirm_overwrite(p)) {
      create();
    }
    if (go) {
      ui::restore_window(kit);
      window_open = false;
      at_list_cursor();
      const bool whole = print_into(p, handle, as_pdf ? &pdf : nullptr);
      print::settle_pdf_file(dos, pdf, whole);
    }
  }
  if (window_open) ui::restore_window(kit);
  s.redirect_mode = false;
  settings.single_sheet = single_sheet;
}

void show_not_text_file(Program& p) {
  ui::Kit& kit = p.kit;
  ui::CursorKeeper keep(kit);
  const ui::WindowKeeper window(kit);
  open_box(kit, 7, 20, 11, 53, p.settings.attr_highlight);
  kit.screen.text_attr = p.settings.attr_mark;
  ui::draw_frame(kit);
  ui::put_text_at(kit, 9, 22, "Not a Valid Text File!", p.settings.attr_highlight);
  ui::beep(kit, ui::beep_warning);
  ui::delay(kit, 90);
  ui::restore_window(kit);
}

}  // namespace lorvane::printmenu
