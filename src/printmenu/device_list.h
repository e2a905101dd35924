#pragma once
// The output device list: Lpt1, Lpt2, the typed name and every print queue with its state, from
// which the output device is picked.

#include <cstdint>
#include <string_view>

#include "ui/kit.h"

namespace lorvane::printmenu {

struct Context;

// T on the settings screen: the list, the bar on the current device, each queue with how jobs
// go to it ("Raw" or "PDF", '*' where chosen rather than as the queue says). Enter or a click
// picks an entry; Esc or the right button keeps the device as it was. A queue picked becomes
// the typed device name. F cycles how jobs go to the queue under the bar: Auto, Raw, PDF, kept
// in the text settings file.
void choose_output_device(Context& p);

// Whether a job opened on the queue of that name (as a typed device name names it) goes as
// PDF: the choice kept for the queue, else what the queue says it takes. False for a queue the
// print server does not list.
bool send_job_as_pdf(Context& p, std::string_view queue);

// Text that did not come from the program (queue names, the print server's messages) written
// as it is, one cell per character and never read as mark-up: control characters and each
// character beyond ASCII show as '?'. At most `width` cells; the rest is cut off.
void put_plain_text(ui::Kit& kit, int row, int col, int width, std::string_view text,
                    std::uint8_t attr);

}  // namespace lorvane::printmenu
