#pragma once
// The output device: Lpt1, Lpt2 or a name the user types (a device, or a file that is appended
// to), how it is chosen and opened for a print job; and the redirect into a new text file.

#include <string>

namespace lorvane {
struct Program;
struct SettingsRecord;
}  // namespace lorvane

namespace lorvane::printmenu {

// The name of the device device_name_ptr refers to.
std::string device_text(const SettingsRecord& settings);
// The typed device name.
std::string device_name_text(const SettingsRecord& settings);

// The next of the three devices; probes it with an open and a close, quietly.
void select_next_device(Program& p);
// The cycle three times: device_choice stays, device_name_ptr is brought up to date.
void reselect_device(Program& p);
// Alt-S on the settings screen: the typed device name (Esc keeps the old one).
void enter_device_name(Program& p);
// Opens the device for the job's output (a named file is created when missing and appended
// to). False, with output_error 7 and a warning beep, when it cannot be opened.
bool open_output_device(Program& p);
// One form feed to the device at once, then "Form Feed sent!".
void send_form_feed_now(Program& p);

// True when the two DOS names lead to the same file on disk.
bool same_file(Program& p, const std::string& first, const std::string& second);
// The job would write into the file it reads: refused with a message.
void show_output_is_input(Program& p);

// Prints the tagged files or the file under the cursor into a new file the user names.
void redirect_to_file(Program& p);
// "Not a Valid Text File!" for 90 hundredths of a second.
void show_not_text_file(Program& p);

}  // namespace lorvane::printmenu
