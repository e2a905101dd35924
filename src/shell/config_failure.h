#pragma once
// The box that tells a settings file could not be written, and the plain line it names it with.

#include <cstddef>
#include <string_view>

#include "config/config_file.h"
#include "ui/kit.h"

namespace lorvane::shell {

// Text that is no mark-up (a path, any bytes) written cell by cell from (row, col) in
// text_attr; when longer than `cells`, its end is shown after "...".
void put_plain_line(ui::Kit& kit, int row, int col, std::string_view text, std::size_t cells);

// The box telling that the configuration file (config_path) could not be written; waits for a
// key or a button.
void show_config_failure(const config::ConfigFile& config, ui::Kit& kit);

}  // namespace lorvane::shell
