/*
 * Classifies the video adapter from the machine's answers and shows the information box with the
 * mouse, DOS version, adapter and configuration directory. detect_adapter stores its code in
 * InfoState, and show_info reads it back through adapter_name, so detection has to run before the
 * box is shown.
 */
#include "help/info_screen.h"

#include <string>

#include "help/context.h"
#include "ui/keyboard.h"
#include "ui/screen.h"

namespace lorvane::help {

void detect_adapter(ui::Kit& kit, InfoState& info) {
  const platform::AdapterAnswers answers = kit.machine.adapter();
  std::uint8_t code = adapter::unknown;
  // The answers are tested in priority order, so a machine that reports both VGA and EGA counts as
  // VGA; only VGA and EGA turn blinking off.
  if (answers.vga) {
    code = adapter::vga;
    kit.machine.video().set_blink(false);
  } else if (answers.mcga) {
    code = adapter::mcga;
  } else if (answers.ega) {
    code = adapter::ega;
    kit.machine.video().set_blink(false);
  } else if (answers.colour_crtc) {
    code = adapter::cga;
  } else if (!answers.mono_crtc) {
    // With neither CRTC answering, the code stays unknown and the settings digit below is left as
    // it was.
    code = adapter::unknown;
  } else if (!answers.hercules_status) {
    code = adapter::mda;  // the status bit never dropped: no Hercules card
  } else {
    // Bits 4 to 6 of the ID pick the card: 0x50 gives InColor, 0x10 gives HGC Plus, and any other
    // value gives plain HGC.
    switch (answers.hercules_id & 0x70) {
      case 0x50:
        code = adapter::incolor;
        break;
      case 0x10:
        code = adapter::hgc_plus;
        break;
      default:
        code = adapter::hgc;
    }
  }
  info.adapter_code = code;
  if (code != adapter::unknown) {
    // The digit counts up from MDA: VGA gives 0x88 - 0x81 = 7, the character '7', and MDA gives
    // '0'.
    kit.settings.adapter_digit = static_cast<std::uint8_t>('0' + (code - adapter::mda));
  }
}

const char* adapter_name(std::uint8_t adapter_code) {
  switch (adapter_code) {
    case adapter::vga:
      return "VGA";
    case adapter::mcga:
      return "MCGA";
    case adapter::ega:
      return "EGA";
    case adapter::cga:
      return "CGA";
    case adapter::incolor:
      return "InColor";
    case adapter::hgc_plus:
      return "HGCPlus";
    case adapter::hgc:
      return "HGC";
    case adapter::mda:
      return "MDA";
    default:
      return "UNKNOWN";
  }
}

namespace {

// The major version right-aligned in two cells, a dot, the minor version in two digits.
std::string version_text(const platform::DosVersion& version) {
  std::string text;
  // Major 6 with minor 5 gives " 6.05", and major 10 with minor 0 gives "10.00"; only the last two
  // digits of each part appear.
  text += version.major >= 10 ? static_cast<char>('0' + version.major / 10 % 10) : ' ';
  text += static_cast<char>('0' + version.major % 10);
  text += '.';
  text += static_cast<char>('0' + version.minor / 10 % 10);
  text += static_cast<char>('0' + version.minor % 10);
  return text;
}

// The directory of the configuration file, ending in its separator; a path too long for the
// box keeps its end, where the names that tell directories apart are.
std::string directory_of(const std::string& path) {
  constexpr std::size_t room = 63;
  const std::size_t slash = path.find_last_of("/\\");
  std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  // A path with no separator gives an empty string. A longer directory keeps its last 60
  // characters after "...", which makes exactly 63.
  if (directory.size() > room) directory = "..." + directory.substr(directory.size() - (room - 3));
  return directory;
}

}  // namespace

void show_info(Context& program) {
  ui::Kit& kit = program.kit;
  ui::CursorKeeper cursor(kit);
  const std::uint8_t attr = kit.settings.attr_highlight;
  ui::set_window(kit.screen, 7, 7, 18, 73);
  kit.screen.text_attr = attr;
  // The box is saved before its frame is drawn and restored at the end; text then starts at column
  // 9, inside the frame.
  ui::save_window(kit);
  ui::draw_frame(kit);
  ui::set_window(kit.screen, 7, 9, 18, 73);
  ui::put_text_at(kit, 8, 9,
                  "I N F O\r\rMOUSE:         DOS VERSION:             VIDEO CARD:\r\r"
                  "Your *.CFG files are located in the following path.\r",
                  attr);
  ui::put_text_at(kit, 10, 17, kit.mouse.mouse_present != 0 ? "yes" : "no", attr);
  ui::put_text_at(kit, 10, 36, version_text(program.run.dos_version), attr);
  ui::put_text_at(kit, 10, 61, adapter_name(program.info.adapter_code), attr);
  // One showing adds 0, 1 or 2 to the score: 1 for VGA and 1 for the colour segment. Nothing here
  // resets it.
  if (program.info.adapter_code == adapter::vga) ++program.info.vga_colour_score;
  if (kit.screen.video_segment == 0xB800) {
    ui::put_text_at(kit, 11, 61, "Color", attr);
    ++program.info.vga_colour_score;
  } else {
    ui::put_text_at(kit, 11, 61, "Mono", attr);
  }
  ui::put_text_at(kit, 13, 9, directory_of(program.config.config_path), attr);
  // On the first run the box is restored as soon as it is drawn.
  if (!program.info.first_run_showing) ui::wait_key(kit);
  ui::restore_window(kit);
  ui::cursor_hide(kit);
}

void set_vga_colours(SettingsRecord& settings) {
  settings.attr_normal = 0x70;
  settings.attr_highlight = 0xB1;
  settings.attr_mark = 0xE4;
  settings.attr_cursor = 0x0A;
  settings.attr_today = 0x7E;
}

}  // namespace lorvane::help
