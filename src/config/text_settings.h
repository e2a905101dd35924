#pragma once
// The text settings file: what the settings record has no room for (how jobs go to each print
// queue, the paper and font of PDF pages, the text encoding chosen per file), one "key = value"
// a line in "lorvane.conf" beside the record's file. A user may edit it: lines the program does
// not know, and comments, are written back as they were. Names and paths may hold any bytes;
// they are stored escaped, so that none can break a line or forge another key.

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dos/devices.h"
#include "text/text_encoding.h"

namespace lorvane::config {

// How jobs go to one print queue: as the queue says it takes them, or always raw or PDF.
enum class QueueChoice : std::uint8_t { automatic, raw, pdf };
// The sheet of PDF pages: the queue's default (else the locale's), or one chosen.
enum class PaperChoice : std::uint8_t { automatic, a4, letter, legal };

// Per-file encodings kept; the one chosen longest ago goes first.
inline constexpr std::size_t max_file_encodings = 200;
inline constexpr std::string_view default_pdf_font = "DejaVu Sans Mono";

struct TextSettings {
  std::string path;
  // The file is there but could not be read at start (or is too large to be the program's):
  // it is never replaced, so that what it holds is not lost.
  bool unreadable = false;
  bool save_failed = false;

  PaperChoice paper = PaperChoice::automatic;
  std::string pdf_font{default_pdf_font};
  std::map<std::string, QueueChoice> queue_choices;  // raw or pdf; automatic is no entry
  // Oldest choice first; automatic is no entry.
  std::vector<std::pair<std::string, print::TextEncoding>> file_encodings;

  // The file's lines as read, for the keys and comments the program does not know.
  std::vector<std::string> lines;

  // The choices as loaded or last written. A save applies only what differs from them (this
  // run's changes) over what the file holds at that moment, so that what another instance or
  // the user saved meanwhile stays; an exit that changed nothing leaves the file alone (or
  // absent).
  struct Choices {
    PaperChoice paper = PaperChoice::automatic;
    std::string pdf_font{default_pdf_font};
    std::map<std::string, QueueChoice> queue_choices;
    std::vector<std::pair<std::string, print::TextEncoding>> file_encodings;
  };
  Choices base;
  // Files whose encoding this run set back to automatic since then: a save forgets these, not
  // the ones that only fell out of the newest 200.
  std::set<std::string> forgotten_encodings;
};

// "lorvane.conf" in the directory of the record's file.
std::string text_settings_path(const std::string& config_path);

// The settings from a file's text (over the defaults).
void read_text_settings(TextSettings& settings, std::string_view text);
// The file's text for the settings: the lines read, each known key with its value now, new
// keys after them, the file encodings last (oldest first).
std::string text_settings_text(const TextSettings& settings);

// Reads `path` (a missing file is a first run); the settings keep their defaults when it cannot
// be read.
void load_text_settings(TextSettings& settings);
// When this run changed a choice since the load or the last save: reads the file again, puts
// this run's changes (choices set, changed or forgotten) over what it holds now and writes it,
// atomically, through a symbolic link; a file that was unreadable at start or is now, is
// read-only or is not a regular file is left as it is. The settings then hold what was written.
// False, with save_failed, when it could not be written.
bool save_text_settings(TextSettings& settings);

QueueChoice queue_choice(const TextSettings& settings, std::string_view queue);
void set_queue_choice(TextSettings& settings, std::string_view queue, QueueChoice choice);
// "Auto", "Raw", "PDF".
std::string_view queue_choice_name(QueueChoice choice);
// Auto, Raw, PDF, Auto...
QueueChoice next_queue_choice(QueueChoice choice);

// How a job goes to the queue: the choice when it is raw or PDF, else what the queue takes.
platform::QueueFormat job_format(const TextSettings& settings, const platform::PrinterQueue& queue);
// The sheet for PDF pages: the paper chosen, else the queue's default; unknown (the caller takes
// the locale's, else Letter) when neither says.
platform::PaperSize job_paper(const TextSettings& settings, const platform::PrinterQueue* queue);

// The encoding chosen for the file at `path`; automatic when none was.
print::TextEncoding file_encoding(const TextSettings& settings, std::string_view path);
// Remembers the choice as the newest (automatic forgets it); the oldest beyond the limit go.
void set_file_encoding(TextSettings& settings, std::string_view path, print::TextEncoding encoding);

}  // namespace lorvane::config
