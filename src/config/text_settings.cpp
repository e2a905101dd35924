/*
 * Reads and rewrites a "key = value" text file kept next to the configuration file. Every line is
 * stored as written, and lines with known keys also set the paper, the PDF font, queue formats and
 * per-file encodings. load records what was read as the base. save works out what this run changed
 * against that base, reads the file again as it is now, applies only those changes, writes the
 * result atomically, and takes it as the new base. Choices another run wrote in the meantime are
 * therefore kept.
 */
#include "config/text_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <set>

#include "platform/host_files.h"

namespace lorvane::config {

namespace {

// Larger than any file the program writes (the encodings take most, a path each); a larger one
// is not the program's and is left alone.
constexpr std::size_t max_file_size = 4 * 1024 * 1024;

constexpr std::string_view file_name = "lorvane.conf";
constexpr std::string_view paper_key = "paper";
constexpr std::string_view font_key = "pdf_font";
constexpr std::string_view queue_prefix = "queue.";
constexpr std::string_view queue_suffix = ".format";
constexpr std::string_view encoding_prefix = "encoding.";

// Written only when the file had no lines at all, so a user's own opening text is not disturbed.
constexpr std::string_view header =
    "# Lorvane settings beyond the settings record, one \"key = value\" a line.\n"
    "# paper = auto|a4|letter|legal; pdf_font = a font name; queue.NAME.format = auto|raw|pdf;\n"
    "# encoding.PATH = auto|utf-8|cp437|latin-1. Other lines and comments are kept.\n";

constexpr std::array<std::string_view, 4> paper_names = {"auto", "a4", "letter", "legal"};
constexpr std::array<std::string_view, 3> queue_value_names = {"auto", "raw", "pdf"};

// Lowercases ASCII letters only; tolower receives each byte as unsigned char.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Trims only spaces and tabs. A '\r' before a line end is removed while the lines are split.
std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// Control bytes, the backslash and (in keys) '=' and '#' become \xNN or \\, and so do blanks at
// either end, which reading would trim. Bytes from 0x80 up stay as they are, so that UTF-8
// names remain readable.
std::string escape(std::string_view text, bool key) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const bool at_end = i == 0 || i + 1 == text.size();
    if (byte == '\\') {
      out += "\\\\";
    } else if (byte < 0x20 || byte == 0x7F || (key && (byte == '=' || byte == '#')) ||
               ((byte == ' ' || byte == '\t') && at_end)) {
      out += "\\x";
      out += hex[byte >> 4];
      out += hex[byte & 0x0F];
    } else {
      out += static_cast<char>(byte);
    }
  }
  return out;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A backslash that starts no escape stands for itself.
std::string unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '\\') {
      out += '\\';
      ++i;
    } else if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x' &&
               hex_digit(text[i + 2]) >= 0 && hex_digit(text[i + 3]) >= 0) {
      out += static_cast<char>(hex_digit(text[i + 2]) * 16 + hex_digit(text[i + 3]));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

template <std::size_t N>
std::optional<std::size_t> name_index(const std::array<std::string_view, N>& names,
                                      std::string_view value) {
  const std::string wanted = lower(value);
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == wanted) return i;
  }
  return std::nullopt;
}

// A line with a key the program knows and a value it understands.
struct KnownLine {
  enum class Kind : std::uint8_t { paper, font, queue, encoding } kind;
  std::string name;  // the queue's or the file's, unescaped
  std::string value;
};

// A line counts only when its key is known and its value valid. Any other line, including "paper =
// huge" or a key in a different case, is kept as written and takes no part in the settings. The
// value is unescaped before it is checked; a key's queue or file name is unescaped only once it
// has been cut out.
std::optional<KnownLine> known_line(std::string_view line) {
  const std::string_view text = trim(line);
  if (text.empty() || text.front() == '#') return std::nullopt;
  const std::size_t equals = text.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view key = trim(text.substr(0, equals));
  const std::string value = unescape(trim(text.substr(equals + 1)));
  if (key == paper_key) {
    if (!name_index(paper_names, value)) return std::nullopt;
    return KnownLine{KnownLine::Kind::paper, {}, value};
  }
  if (key == font_key) {
    if (value.empty()) return std::nullopt;
    return KnownLine{KnownLine::Kind::font, {}, value};
  }
  // The length check requires a non-empty queue name, so "queue..format" is not a queue line.
  if (key.size() > queue_prefix.size() + queue_suffix.size() && key.starts_with(queue_prefix) &&
      key.ends_with(queue_suffix)) {
    if (!name_index(queue_value_names, value)) return std::nullopt;
    const std::string_view name =
        key.substr(queue_prefix.size(), key.size() - queue_prefix.size() - queue_suffix.size());
    return KnownLine{KnownLine::Kind::queue, unescape(name), value};
  }
  if (key.size() > encoding_prefix.size() && key.starts_with(encoding_prefix)) {
    if (!print::parse_encoding(value)) return std::nullopt;
    return KnownLine{KnownLine::Kind::encoding, unescape(key.substr(encoding_prefix.size())),
                     value};
  }
  return std::nullopt;
}

// The choice's numeric value indexes queue_value_names, so the order of QueueChoice must match
// auto, raw, pdf. The same holds for PaperChoice and paper_names below.
std::string queue_line(const std::string& queue, QueueChoice choice) {
  return std::string(queue_prefix) + escape(queue, true) + std::string(queue_suffix) + " = " +
         std::string(queue_value_names[static_cast<std::size_t>(choice)]);
}

std::string encoding_line(const std::string& path, print::TextEncoding encoding) {
  return std::string(encoding_prefix) + escape(path, true) + " = " +
         lower(print::encoding_name(encoding));
}

std::string paper_line(PaperChoice paper) {
  return std::string(paper_key) + " = " + std::string(paper_names[static_cast<std::size_t>(paper)]);
}

std::string font_line(const std::string& font) {
  return std::string(font_key) + " = " + escape(font, false);
}

}  // namespace

// "/home/u/cfg/lorv6.cfg" gives "/home/u/cfg/lorvane.conf". A path with no slash gives the bare
// name, relative to the working directory.
std::string text_settings_path(const std::string& config_path) {
  const std::size_t slash = config_path.rfind('/');
  const std::string directory =
      slash == std::string::npos ? std::string() : config_path.substr(0, slash + 1);
  return directory + std::string(file_name);
}

// Only `lines` is cleared, so fields not named in the text keep their earlier values. A final line
// end adds no empty line, and "\r\n" endings lose their '\r'.
void read_text_settings(TextSettings& settings, std::string_view text) {
  settings.lines.clear();
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    while (line.ends_with('\r')) line.remove_suffix(1);
    settings.lines.emplace_back(line);
    const std::optional<KnownLine> known = known_line(line);
    if (!known) continue;
    switch (known->kind) {
      case KnownLine::Kind::paper:
        // known_line has already matched the value, so name_index finds it here as well.
        settings.paper = static_cast<PaperChoice>(*name_index(paper_names, known->value));
        break;
      case KnownLine::Kind::font:
        settings.pdf_font = known->value;
        break;
      case KnownLine::Kind::queue:
        set_queue_choice(settings, known->name,
                         static_cast<QueueChoice>(*name_index(queue_value_names, known->value)));
        break;
      case KnownLine::Kind::encoding:
        // Later lines are newer choices.
        set_file_encoding(settings, known->name, *print::parse_encoding(known->value));
        break;
    }
  }
}

// Lines that are not known are copied unchanged. A known paper, font or queue key is written from
// the current fields where it first appeared; later copies of it are dropped. Queues now set to
// automatic are left out. Whatever was not written yet is added at the end, followed by every
// encoding in stored order, oldest first.
std::string text_settings_text(const TextSettings& settings) {
  std::string text;
  if (settings.lines.empty()) text = header;
  bool paper_written = false;
  bool font_written = false;
  std::set<std::string> queues_written;
  for (const std::string& line : settings.lines) {
    const std::optional<KnownLine> known = known_line(line);
    if (!known) {
      text += line + '\n';
      continue;
    }
    // Each known key once, where it first stood; the encodings go to the end, newest last.
    switch (known->kind) {
      case KnownLine::Kind::paper:
        if (!std::exchange(paper_written, true)) text += paper_line(settings.paper) + '\n';
        break;
      case KnownLine::Kind::font:
        if (!std::exchange(font_written, true)) text += font_line(settings.pdf_font) + '\n';
        break;
      case KnownLine::Kind::queue: {
        const QueueChoice choice = queue_choice(settings, known->name);
        // insert reports false for a queue already written, so only its first line is kept.
        if (choice != QueueChoice::automatic && queues_written.insert(known->name).second) {
          text += queue_line(known->name, choice) + '\n';
        }
        break;
      }
      case KnownLine::Kind::encoding:
        break;
    }
  }
  // Paper and font are always written, even when they hold the default.
  if (!paper_written) text += paper_line(settings.paper) + '\n';
  if (!font_written) text += font_line(settings.pdf_font) + '\n';
  for (const auto& [queue, choice] : settings.queue_choices) {
    if (queues_written.count(queue) == 0) text += queue_line(queue, choice) + '\n';
  }
  for (const auto& [path, encoding] : settings.file_encodings) {
    text += encoding_line(path, encoding) + '\n';
  }
  return text;
}

namespace {

TextSettings::Choices choices_of(const TextSettings& settings) {
  return {settings.paper, settings.pdf_font, settings.queue_choices, settings.file_encodings};
}

// What this run changed since the base: only these reach the file.
struct Changes {
  std::optional<PaperChoice> paper;
  std::optional<std::string> pdf_font;
  std::map<std::string, QueueChoice> queues;  // automatic: the choice removed
  std::vector<std::pair<std::string, print::TextEncoding>> encodings;  // oldest first
  std::vector<std::string> forgotten;

  bool empty() const {
    return !paper && !pdf_font && queues.empty() && encodings.empty() && forgotten.empty();
  }
};

Changes changes_of(const TextSettings& settings) {
  const TextSettings::Choices& base = settings.base;
  Changes changes;
  if (settings.paper != base.paper) changes.paper = settings.paper;
  if (settings.pdf_font != base.pdf_font) changes.pdf_font = settings.pdf_font;
  // A queue in the base but no longer in the map was set back to automatic, and that removal has
  // to reach the file too.
  for (const auto& [queue, choice] : base.queue_choices) {
    if (settings.queue_choices.count(queue) == 0) changes.queues[queue] = QueueChoice::automatic;
  }
  for (const auto& [queue, choice] : settings.queue_choices) {
    const auto before = base.queue_choices.find(queue);
    if (before == base.queue_choices.end() || before->second != choice) {
      changes.queues[queue] = choice;
    }
  }
  const auto in_base = [&base](const std::string& path) {
    return std::find_if(base.file_encodings.begin(), base.file_encodings.end(),
                        [&path](const auto& entry) { return entry.first == path; });
  };
  for (const auto& entry : settings.file_encodings) {
    const auto before = in_base(entry.first);
    if (before == base.file_encodings.end() || before->second != entry.second) {
      changes.encodings.push_back(entry);
    }
  }
  // A path only counts as forgotten when the base had it and it is still automatic now. One chosen
  // again after being forgotten appears among the encodings instead.
  for (const std::string& path : settings.forgotten_encodings) {
    if (in_base(path) != base.file_encodings.end() &&
        file_encoding(settings, path) == print::TextEncoding::automatic) {
      changes.forgotten.push_back(path);
    }
  }
  return changes;
}

void apply(TextSettings& settings, const Changes& changes) {
  if (changes.paper) settings.paper = *changes.paper;
  if (changes.pdf_font) settings.pdf_font = *changes.pdf_font;
  for (const auto& [queue, choice] : changes.queues) set_queue_choice(settings, queue, choice);
  // Forgotten paths are removed first; the changed encodings are then appended in order, so the
  // newest ends up last.
  for (const std::string& path : changes.forgotten) {
    set_file_encoding(settings, path, print::TextEncoding::automatic);
  }
  for (const auto& [path, encoding] : changes.encodings) {
    set_file_encoding(settings, path, encoding);
  }
}

// The file as it is now; false when it is there but cannot be read or is not the program's.
bool read_file(TextSettings& settings) {
  const platform::HostFile file = platform::read_host_file(settings.path, max_file_size + 1);
  if (file.state == platform::HostFileState::unreadable || file.bytes.size() > max_file_size) {
    return false;
  }
  if (file.state == platform::HostFileState::read) {
    read_text_settings(settings, std::string_view(reinterpret_cast<const char*>(file.bytes.data()),
                                                  file.bytes.size()));
  }
  return true;
}

}  // namespace

// forgotten_encodings is cleared because "encoding.X = auto" lines read from the file were
// recorded as forgotten through set_file_encoding.
void load_text_settings(TextSettings& settings) {
  settings.unreadable = !read_file(settings);
  settings.base = choices_of(settings);
  settings.forgotten_encodings.clear();
}

bool save_text_settings(TextSettings& settings) {
  const Changes changes = changes_of(settings);
  // With nothing changed, the file is not touched at all, so a file that could not be read still
  // counts as saved.
  if (changes.empty()) return true;
  TextSettings now;
  now.path = settings.path;
  // A fresh read: if another run set queue X to pdf while this run changed only the paper, the
  // file keeps X and gets the new paper as well.
  if (settings.unreadable || !read_file(now)) {
    settings.save_failed = true;
    return false;
  }
  apply(now, changes);
  const std::string text = text_settings_text(now);
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()),
                                            text.size());
  if (!platform::write_host_file_atomically(settings.path, bytes)) {
    settings.save_failed = true;
    return false;
  }
  // The merged state replaces this run's state, so later saves compare against what the file now
  // holds.
  settings.paper = now.paper;
  settings.pdf_font = now.pdf_font;
  settings.queue_choices = std::move(now.queue_choices);
  settings.file_encodings = std::move(now.file_encodings);
  settings.lines = std::move(now.lines);
  settings.base = choices_of(settings);
  settings.forgotten_encodings.clear();
  return true;
}

QueueChoice queue_choice(const TextSettings& settings, std::string_view queue) {
  const auto found = settings.queue_choices.find(std::string(queue));
  return found == settings.queue_choices.end() ? QueueChoice::automatic : found->second;
}

// Automatic removes the entry, so the map holds only raw and pdf.
void set_queue_choice(TextSettings& settings, std::string_view queue, QueueChoice choice) {
  if (choice == QueueChoice::automatic) {
    settings.queue_choices.erase(std::string(queue));
  } else {
    settings.queue_choices[std::string(queue)] = choice;
  }
}

std::string_view queue_choice_name(QueueChoice choice) {
  switch (choice) {
    case QueueChoice::raw:
      return "Raw";
    case QueueChoice::pdf:
      return "PDF";
    case QueueChoice::automatic:
      break;
  }
  return "Auto";
}

QueueChoice next_queue_choice(QueueChoice choice) {
  switch (choice) {
    case QueueChoice::automatic:
      return QueueChoice::raw;
    case QueueChoice::raw:
      return QueueChoice::pdf;
    case QueueChoice::pdf:
      break;
  }
  return QueueChoice::automatic;
}

platform::QueueFormat job_format(const TextSettings& settings,
                                 const platform::PrinterQueue& queue) {
  // Automatic leaves the choice to the queue's own format.
  switch (queue_choice(settings, queue.name)) {
    case QueueChoice::raw:
      return platform::QueueFormat::raw;
    case QueueChoice::pdf:
      return platform::QueueFormat::pdf;
    case QueueChoice::automatic:
      break;
  }
  return queue.format;
}

platform::PaperSize job_paper(const TextSettings& settings, const platform::PrinterQueue* queue) {
  switch (settings.paper) {
    case PaperChoice::a4:
      // In points at 72 to the inch: A4 is 210 by 297 mm, about 595.3 by 841.9. Letter is 8.5 by
      // 11 inches (612 by 792), and legal is 8.5 by 14 (612 by 1008).
      return {210 * 72 / 25.4, 297 * 72 / 25.4};
    case PaperChoice::letter:
      return {612, 792};
    case PaperChoice::legal:
      return {612, 1008};
    case PaperChoice::automatic:
      break;
  }
  // Automatic takes the queue's paper, or a default PaperSize when there is no queue.
  return queue != nullptr ? queue->paper : platform::PaperSize{};
}

// A linear search on the exact key string. A path with no entry is automatic.
print::TextEncoding file_encoding(const TextSettings& settings, std::string_view path) {
  const auto found = std::find_if(settings.file_encodings.begin(), settings.file_encodings.end(),
                                  [path](const auto& entry) { return entry.first == path; });
  return found == settings.file_encodings.end() ? print::TextEncoding::automatic : found->second;
}

void set_file_encoding(TextSettings& settings, std::string_view path,
                       print::TextEncoding encoding) {
  auto& entries = settings.file_encodings;
  // Any old entry is removed, so a new choice moves the path to the end: the vector is ordered
  // from oldest to newest choice.
  std::erase_if(entries, [path](const auto& entry) { return entry.first == path; });
  if (encoding == print::TextEncoding::automatic) {
    settings.forgotten_encodings.emplace(path);
    return;
  }
  settings.forgotten_encodings.erase(std::string(path));
  entries.emplace_back(std::string(path), encoding);
  // Past max_file_encodings, the oldest entries at the front are dropped.
  if (entries.size() > max_file_encodings) {
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(
                                                         entries.size() - max_file_encodings));
  }
}

}  // namespace lorvane::config
