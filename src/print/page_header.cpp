/*
 * Builds the header box as code page 437 bytes appended to the output buffer: a top rule, the file
 * name row, a rule opening three columns, a row with today's and the file's date and time, a
 * closing rule and an empty line. The bytes just written are then passed through the user's box
 * translation when box_mode is 1. For character output they are recoded to UTF-8 in place.
 */
#include "print/page_header.h"

#include <array>
#include <vector>

#include "print/box_chars.h"
#include "text/text_encoding.h"

namespace lorvane::print {

namespace {

// The name cell's width after its leading space. Since a shown name is at most 55 columns, the
// padding is never under 4.
constexpr std::size_t name_room = 59;
constexpr std::size_t name_max = 55;

// Each rule spans 78 columns, as 1+15+1+60+1 or as 1+15+1+25+1+10+1+23+1.
void rule(OutputBuffer& out, std::uint8_t left, std::uint8_t mid1, std::uint8_t mid2,
          std::uint8_t mid3, std::uint8_t right, bool three_columns) {
  out.emit_byte(left);
  out.emit_repeated(0xC4, 15);
  out.emit_byte(mid1);
  if (three_columns) {
    out.emit_repeated(0xC4, 25);
    out.emit_byte(mid2);
    out.emit_repeated(0xC4, 10);
    out.emit_byte(mid3);
    out.emit_repeated(0xC4, 23);
  } else {
    out.emit_repeated(0xC4, 60);
  }
  out.emit_byte(right);
}

void line_end(OutputBuffer& out) {
  out.emit_byte(0x0D);
  out.emit_byte(0x0A);
}

void text(OutputBuffer& out, std::string_view text) {
  out.emit({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

// The name's bytes as the box shows them, up to name_max columns.
std::vector<std::uint8_t> shown_name(std::string_view name, HeaderName form) {
  std::vector<std::uint8_t> shown;
  if (const std::size_t zero = name.find('\0'); zero != std::string_view::npos) {
    name = name.substr(0, zero);
  }
  if (form == HeaderName::dos) {
    for (std::size_t index = 0; index < name.size() && index < name_max; ++index) {
      auto byte = static_cast<std::uint8_t>(name[index]);
      // The 55-byte limit counts source bytes, so dropped control bytes still use up room.
      // Lowercase ASCII is upper-cased and bytes from 0x80 up pass unchanged.
      if (byte < 0x20) continue;
      if (byte >= 'a' && byte <= 'z') byte = static_cast<std::uint8_t>(byte - 0x20);
      shown.push_back(byte);
    }
    return shown;
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(name.data());
  for (std::size_t at = 0; at < name.size();) {
    const Decoded decoded = decode_char({bytes + at, name.size() - at}, TextEncoding::utf8);
    at += decoded.length == 0 ? 1 : decoded.length;  // a sequence cut by the end: one "?"
    // A cut or invalid sequence becomes one "?". Valid controls and zero-width characters are
    // dropped. A character with no code page 437 byte, or one that maps below 0x20, shows as "?".
    if (decoded.length != 0 && decoded.valid && decoded.ch < 0x20) continue;
    const std::optional<std::uint8_t> byte =
        decoded.length != 0 && decoded.valid ? cp437_byte(decoded.ch) : std::nullopt;
    if (decoded.length != 0 && decoded.valid && display_width(decoded.ch) == 0) continue;
    shown.push_back(byte && *byte >= 0x20 ? *byte : '?');
  }
  // A 70-column name becomes "..." followed by its last 52 columns, 55 in all.
  if (shown.size() > name_max) {
    shown.erase(shown.begin(), shown.end() - static_cast<std::ptrdiff_t>(name_max - 3));
    shown.insert(shown.begin(), 3, '.');
  }
  return shown;
}

}  // namespace

void print_header(OutputBuffer& out, const SettingsRecord& settings, std::string_view name,
                  DateTimeFields& fields, platform::DosStamp file_stamp, OutputKind kind,
                  HeaderName form) {
  // The header's start, so the translations below touch only its own bytes.
  const std::size_t start = out.size();

  rule(out, 0xDA, 0xC2, 0, 0, 0xBF, false);
  line_end(out);

  out.emit_byte(0xB3);
  text(out, " Filename:     ");
  out.emit_byte(0xB3);
  out.emit_byte(' ');
  const std::vector<std::uint8_t> shown = shown_name(name, form);
  out.emit(shown);
  out.emit_repeated(' ', name_room - shown.size());
  out.emit_byte(0xB3);
  line_end(out);

  rule(out, 0xC3, 0xC5, 0xC2, 0xC2, 0xB4, true);
  line_end(out);

  out.emit_byte(0xB3);
  text(out, " Current date: ");
  out.emit_byte(0xB3);
  out.emit_byte(' ');
  emit_date(out, fields.date);
  emit_time(out, fields.time);
  text(out, "  ");
  out.emit_byte(0xB3);
  text(out, "File Date:");
  out.emit_byte(0xB3);
  out.emit_byte(' ');
  // The current date and time have been emitted, so fields can now be refilled with the file's
  // date and time.
  read_file_date(fields, file_stamp);
  read_file_time(fields);
  emit_date(out, fields.date);
  emit_time(out, fields.time);
  out.emit_byte(0xB3);
  line_end(out);

  rule(out, 0xC0, 0xC1, 0xC1, 0xC1, 0xD9, true);
  line_end(out);
  line_end(out);

  // Box translation runs before the UTF-8 recoding, so the translated bytes are the ones recoded.
  if (settings.box_mode == 1) {
    std::uint8_t* bytes = out.data();
    for (std::size_t index = start; index < out.size(); ++index) {
      bytes[index] = printer::translate_box_char(settings.user_box_chars, bytes[index]);
    }
  }
  if (kind == OutputKind::characters) {
    // The header is copied out and re-emitted from start, because a recoded byte can take up to
    // four bytes. Bytes below 0x80 go out unchanged.
    const std::vector<std::uint8_t> box(out.data() + start, out.data() + out.size());
    out.truncate(start);
    std::array<std::uint8_t, 4> utf8{};
    for (const std::uint8_t byte : box) {
      if (byte < 0x80) {
        out.emit_byte(byte);
      } else {
        out.emit({utf8.data(), encode_utf8(cp437_char(byte), utf8.data())});
      }
    }
  }
}

}  // namespace lorvane::print
