#pragma once
// The output device: Lpt1, Lpt2 or a name the user types (a device, or a file that is appended
// to), how it is chosen and opened for a print job; and the redirect into a new text file.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "print/pdf_output.h"

namespace lorvane {
struct Program;
struct SettingsRecord;
}  // namespace lorvane

namespace lorvane::shell {
struct TextSettings;
}  // namespace lorvane::shell

namespace lorvane::printmenu {

// The name of the device device_name_ptr refers to.
std::string device_text(const SettingsRecord& settings);
// The typed device name.
std::string device_name_text(const SettingsRecord& settings);
// Makes `text` (40 characters at most) the typed device name.
void store_device_name(SettingsRecord& settings, std::string_view text);

// Makes `choice` (0 Lpt1, 1 Lpt2, 2 the typed name) the device, with its device_name_ptr.
void set_device_choice(SettingsRecord& settings, std::uint8_t choice);
// The next of the three devices; asks the print server for its queues in the background.
void select_next_device(Program& p);
// The cycle three times: device_choice stays, device_name_ptr is brought up to date.
void reselect_device(Program& p);
// Alt-S on the settings screen: the typed device name (Esc keeps the old one).
void enter_device_name(Program& p);
// The print queue a typed device name stands for, as the print server lists them now; empty
// when it names none (a file, a DOS device, or no server).
std::string named_queue(Program& p, const std::string& name);
using PdfOutput = print::PdfOutput;

// The print queue the device `name` stands for when its jobs go as PDF (the choice kept for the
// queue, else what the queue says it takes): the queue Lpt1 (or PRN) or Lpt2 prints on, or the
// queue a typed name names. None for any other device, or a queue whose jobs go raw.
std::optional<platform::PrinterQueue> pdf_queue(platform::Dos& dos, const shell::TextSettings& text,
                                                const SettingsRecord& settings,
                                                const std::string& name);

// Opens the device for the job's output: a typed name that names a print queue prints there,
// any other is a device or a file that is created when missing and appended to; a file whose
// name ends in .pdf gets the job as PDF, replacing what it held (`pdf`). A queue whose jobs go
// as PDF (Lpt1, PRN or Lpt2 standing for it, or its name typed) gets the job as PDF. False, with
// output_error 7 and a warning beep, when it cannot be opened.
bool open_output_device(Program& p, PdfOutput& pdf);
// After the output is closed: the PDF's file takes the named file's place when `whole`, else
// it is removed. False when the PDF was to be kept and could not be.
bool settle_pdf_output(Program& p, PdfOutput& pdf, bool whole);
// Why the last device call failed, in words, from (row, col) in at most `width` cells.
void show_device_failure(Program& p, int row, int col, int width, std::uint8_t attr);
// One form feed to the device at once, then "Form Feed sent!".
void send_form_feed_now(Program& p);

// The job would write into the file it reads: refused with a message.
void show_output_is_input(Program& p);

// Prints the tagged files or the file under the cursor into a new file the user names.
void redirect_to_file(Program& p);
// "Not a Valid Text File!" for 90 hundredths of a second.
void show_not_text_file(Program& p);

}  // namespace lorvane::printmenu
