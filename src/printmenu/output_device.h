#pragma once
// The output device on the screen: Lpt1, Lpt2 or a name the user types (a device, a queue, or a
// file that is appended to), how it is chosen, a form feed sent to it; and the redirect into a
// new text file. Where a job's bytes go is decided by print/output.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "print/output.h"

namespace lorvane {
struct SettingsRecord;
}  // namespace lorvane

namespace lorvane::printmenu {

struct Context;

using print::device_name_text;
using print::device_text;
// Makes `text` (40 characters at most) the typed device name.
void store_device_name(SettingsRecord& settings, std::string_view text);

// Makes `choice` (0 Lpt1, 1 Lpt2, 2 the typed name) the device, with its device_name_ptr.
void set_device_choice(SettingsRecord& settings, std::uint8_t choice);
// The next of the three devices; asks the print server for its queues in the background.
void select_next_device(Context& p);
// The cycle three times: device_choice stays, device_name_ptr is brought up to date.
void reselect_device(Context& p);
// Alt-S on the settings screen: the typed device name (Esc keeps the old one).
void enter_device_name(Context& p);
// Why the last device call failed, in words, from (row, col) in at most `width` cells.
void show_device_failure(Context& p, int row, int col, int width, std::uint8_t attr);
// One form feed to the device at once, then "Form Feed sent!".
void send_form_feed_now(Context& p);

// The job would write into the file it reads: refused with a message.
void show_output_is_input(Context& p);

// Prints the tagged files or the file under the cursor into a new file the user names.
void redirect_to_file(Context& p);
// "Not a Valid Text File!" for 90 hundredths of a second.
void show_not_text_file(Context& p);

}  // namespace lorvane::printmenu
