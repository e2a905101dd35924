#include "config/text_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "ui/kit_fixture.h"

namespace lorvane::config {
namespace {

namespace fs = std::filesystem;
using platform::QueueFormat;
using print::TextEncoding;

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void write_text(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

class TextSettingsTest : public ui::KitTest {
 protected:
  void SetUp() override {
    settings.path = text_settings_path(machine.config_directory() + "lorv6.cfg");
  }

  TextSettings loaded() const {
    TextSettings again;
    again.path = settings.path;
    load_text_settings(again);
    return again;
  }

  TextSettings settings;
};

TEST_F(TextSettingsTest, LivesBesideTheRecordsFile) {
  EXPECT_EQ(settings.path, machine.config_directory() + "lorvane.conf");
  EXPECT_EQ(text_settings_path("lorv6m.cfg"), "lorvane.conf");
}

// Names and paths of any bytes come back as they were, and none of them can forge a line: a
// name that holds a newline and a whole key is still one queue's name.
TEST_F(TextSettingsTest, EverySettingComesBackWhateverTheNamesHold) {
  const std::vector<std::string> names = {
      "office",
      "evil\nqueue.victim.format = raw",
      "a=b",
      " spaced out ",
      "back\\slash\\x41",
      "#hash",
      "B\xC3\xBCro.2nd floor",
      std::string("nul\0tab\t\r\x7F", 10),
  };
  settings.paper = PaperChoice::legal;
  settings.pdf_font = " Go Mono = wide\\ ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    set_queue_choice(settings, names[i], i % 2 == 0 ? QueueChoice::pdf : QueueChoice::raw);
    set_file_encoding(settings, "/home/u/" + names[i],
                      i % 2 == 0 ? TextEncoding::latin1 : TextEncoding::utf8);
  }
  ASSERT_TRUE(save_text_settings(settings));

  const TextSettings again = loaded();
  EXPECT_FALSE(again.unreadable);
  EXPECT_EQ(again.paper, PaperChoice::legal);
  EXPECT_EQ(again.pdf_font, settings.pdf_font);
  EXPECT_EQ(again.queue_choices, settings.queue_choices);
  EXPECT_EQ(again.file_encodings, settings.file_encodings);
  EXPECT_EQ(queue_choice(again, "victim"), QueueChoice::automatic);

  // One line a setting, besides the comments at the top.
  const std::string text = file_text(settings.path);
  std::size_t lines = 0;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines += line.starts_with("#") ? 0 : 1;
  EXPECT_EQ(lines, 2 + 2 * names.size()) << text;
}

// A user's own lines and comments stay where they were; known keys are written where they
// stood, once, with the value now; keys with values the program does not know are kept as
// they are.
TEST_F(TextSettingsTest, OtherLinesAndCommentsAreKept) {
  write_text(settings.path,
             "# my printers\r\n"
             "queue.office.format = PDF\r\n"
             "colour = yes\n"
             "\n"
             "paper = A5\n"
             "encoding./tmp/a.txt = utf-8\n"
             "queue.office.format = raw\n"
             "paper=Letter\n"
             "queue.lab.format = auto\n"
             "just some words\n"
             "encoding./tmp/b.txt = cp437\n"
             "encoding./tmp/a.txt = Latin-1\n");
  load_text_settings(settings);
  EXPECT_EQ(settings.paper, PaperChoice::letter);
  EXPECT_EQ(queue_choice(settings, "office"), QueueChoice::raw);
  EXPECT_EQ(queue_choice(settings, "lab"), QueueChoice::automatic);
  EXPECT_EQ(settings.file_encodings,
            (std::vector<std::pair<std::string, TextEncoding>>{
                {"/tmp/b.txt", TextEncoding::cp437}, {"/tmp/a.txt", TextEncoding::latin1}}));

  set_queue_choice(settings, "office", QueueChoice::pdf);
  set_queue_choice(settings, "attic", QueueChoice::raw);
  set_file_encoding(settings, "/tmp/b.txt", TextEncoding::utf8);
  ASSERT_TRUE(save_text_settings(settings));
  EXPECT_EQ(file_text(settings.path),
            "# my printers\n"
            "queue.office.format = pdf\n"
            "colour = yes\n"
            "\n"
            "paper = A5\n"
            "paper = letter\n"
            "just some words\n"
            "pdf_font = DejaVu Sans Mono\n"
            "queue.attic.format = raw\n"
            "encoding./tmp/a.txt = latin-1\n"
            "encoding./tmp/b.txt = utf-8\n");
}

TEST_F(TextSettingsTest, FileEncodingsKeepTheNewestChoices) {
  for (std::size_t i = 0; i < max_file_encodings + 5; ++i) {
    set_file_encoding(settings, "/f" + std::to_string(i), TextEncoding::utf8);
  }
  ASSERT_EQ(settings.file_encodings.size(), max_file_encodings);
  EXPECT_EQ(file_encoding(settings, "/f4"), TextEncoding::automatic);
  EXPECT_EQ(file_encoding(settings, "/f5"), TextEncoding::utf8);
  // Choosing again makes a choice the newest; automatic forgets it.
  set_file_encoding(settings, "/f5", TextEncoding::cp437);
  set_file_encoding(settings, "/f6", TextEncoding::automatic);
  set_file_encoding(settings, "/new", TextEncoding::latin1);
  EXPECT_EQ(file_encoding(settings, "/f5"), TextEncoding::cp437);
  EXPECT_EQ(file_encoding(settings, "/f6"), TextEncoding::automatic);
  EXPECT_EQ(file_encoding(settings, "/f7"), TextEncoding::utf8);
  ASSERT_TRUE(save_text_settings(settings));
  EXPECT_EQ(loaded().file_encodings, settings.file_encodings);

  // A file edited to hold more keeps the newest: its last lines.
  std::string text;
  for (std::size_t i = 0; i < max_file_encodings + 1; ++i) {
    text += "encoding./g" + std::to_string(i) + " = cp437\n";
  }
  write_text(settings.path, text);
  const TextSettings edited = loaded();
  ASSERT_EQ(edited.file_encodings.size(), max_file_encodings);
  EXPECT_EQ(edited.file_encodings.front().first, "/g1");
}

TEST_F(TextSettingsTest, NoFileIsMadeForTheBuiltInSettingsAndAnUnchangedOneIsNotWritten) {
  load_text_settings(settings);
  EXPECT_FALSE(settings.unreadable);
  ASSERT_TRUE(save_text_settings(settings));
  EXPECT_FALSE(fs::exists(settings.path));

  write_text(settings.path, "paper = a4\n");
  load_text_settings(settings);
  // The user edits the file while the program runs; an exit that changed nothing keeps it.
  write_text(settings.path, "paper = legal\n");
  ASSERT_TRUE(save_text_settings(settings));
  EXPECT_EQ(file_text(settings.path), "paper = legal\n");
}

// Two instances running at once each keep their own choices: a save puts what this run changed
// (set, changed or forgotten) over what the file holds then, and leaves the rest as it is there.
TEST_F(TextSettingsTest, ChoicesOfTwoInstancesAreMergedOnSave) {
  write_text(settings.path,
             "# mine\nqueue.lab.format = raw\nencoding./old.txt = cp437\n"
             "encoding./both.txt = utf-8\n");
  TextSettings first = loaded();
  TextSettings second = loaded();

  set_file_encoding(first, "/a.txt", TextEncoding::utf8);
  set_file_encoding(first, "/old.txt", TextEncoding::automatic);
  set_queue_choice(first, "office", QueueChoice::pdf);
  first.paper = PaperChoice::a4;
  ASSERT_TRUE(save_text_settings(first));

  set_file_encoding(second, "/b.txt", TextEncoding::latin1);
  set_file_encoding(second, "/both.txt", TextEncoding::cp437);
  set_queue_choice(second, "lab", QueueChoice::automatic);
  ASSERT_TRUE(save_text_settings(second));

  const TextSettings merged = loaded();
  EXPECT_EQ(merged.file_encodings, (std::vector<std::pair<std::string, TextEncoding>>{
                                       {"/a.txt", TextEncoding::utf8},
                                       {"/b.txt", TextEncoding::latin1},
                                       {"/both.txt", TextEncoding::cp437}}));
  EXPECT_EQ(merged.queue_choices,
            (std::map<std::string, QueueChoice>{{"office", QueueChoice::pdf}}));
  EXPECT_EQ(merged.paper, PaperChoice::a4);
  EXPECT_TRUE(file_text(settings.path).starts_with("# mine\n")) << file_text(settings.path);
  // The instance that saved last now holds what the file holds.
  EXPECT_EQ(second.file_encodings, merged.file_encodings);
  EXPECT_EQ(second.paper, PaperChoice::a4);

  // A choice that only fell out of the newest 200 here is not taken from another instance that
  // chose it again meanwhile.
  TextSettings full = loaded();
  for (std::size_t i = 0; i < max_file_encodings; ++i) {
    set_file_encoding(full, "/f" + std::to_string(i), TextEncoding::utf8);
  }
  ASSERT_TRUE(save_text_settings(full));
  TextSettings third = loaded();
  set_file_encoding(full, "/one-more", TextEncoding::utf8);  // "/f0" falls out here
  set_file_encoding(third, "/f0", TextEncoding::latin1);
  ASSERT_TRUE(save_text_settings(third));
  ASSERT_TRUE(save_text_settings(full));
  EXPECT_EQ(file_encoding(loaded(), "/f0"), TextEncoding::latin1);
  EXPECT_EQ(file_encoding(loaded(), "/one-more"), TextEncoding::utf8);
  EXPECT_EQ(file_encoding(loaded(), "/f1"), TextEncoding::automatic);
}

// As the record's file: a file that could not be read at start, or is read-only, is never
// replaced; a link is followed to its target and stays a link.
TEST_F(TextSettingsTest, FilesThatMustNotBeReplacedAreLeftAsTheyAre) {
  fs::create_symlink("lorvane.conf", settings.path);  // a link to itself cannot be opened
  load_text_settings(settings);
  EXPECT_TRUE(settings.unreadable);
  fs::remove(settings.path);
  write_text(settings.path, "paper = a4\n");
  set_queue_choice(settings, "office", QueueChoice::pdf);
  EXPECT_FALSE(save_text_settings(settings));
  EXPECT_TRUE(settings.save_failed);
  EXPECT_EQ(file_text(settings.path), "paper = a4\n");

  // Far larger than the program writes: not its file.
  TextSettings large;
  large.path = settings.path;
  write_text(settings.path, "# " + std::string(5 * 1024 * 1024, 'x') + "\n");
  load_text_settings(large);
  EXPECT_TRUE(large.unreadable);

  TextSettings read_only;
  read_only.path = settings.path;
  write_text(settings.path, "paper = letter\n");
  fs::permissions(settings.path, fs::perms::owner_read | fs::perms::group_read);
  load_text_settings(read_only);
  EXPECT_EQ(read_only.paper, PaperChoice::letter);
  read_only.paper = PaperChoice::a4;
  EXPECT_FALSE(save_text_settings(read_only));
  EXPECT_EQ(file_text(settings.path), "paper = letter\n");
  fs::remove(settings.path);

  fs::create_directories(machine.config_directory() + "kept");
  const std::string target = machine.config_directory() + "kept/lorvane.conf";
  write_text(target, "paper = letter\n");
  fs::create_symlink("kept/lorvane.conf", settings.path);
  TextSettings linked;
  linked.path = settings.path;
  load_text_settings(linked);
  linked.paper = PaperChoice::a4;
  EXPECT_TRUE(save_text_settings(linked));
  EXPECT_TRUE(fs::is_symlink(settings.path));
  EXPECT_EQ(file_text(target), "paper = a4\npdf_font = DejaVu Sans Mono\n");
}

TEST_F(TextSettingsTest, TheChoiceOrElseTheQueueDecidesFormatAndPaper) {
  const platform::PaperSize a4{595.2756, 841.8898};
  const platform::PrinterQueue pdf_a4{"laser", platform::QueueState::idle, "",
                                      0,       QueueFormat::pdf,           a4};
  const platform::PrinterQueue raw_unknown{"dots", platform::QueueState::idle, "",
                                           0,      QueueFormat::raw,           {}};
  const struct {
    QueueChoice choice;
    const platform::PrinterQueue& queue;
    QueueFormat format;
  } formats[] = {
      {QueueChoice::automatic, pdf_a4, QueueFormat::pdf},
      {QueueChoice::automatic, raw_unknown, QueueFormat::raw},
      {QueueChoice::raw, pdf_a4, QueueFormat::raw},
      {QueueChoice::pdf, raw_unknown, QueueFormat::pdf},
  };
  for (const auto& c : formats) {
    TextSettings chosen;
    set_queue_choice(chosen, c.queue.name, c.choice);
    EXPECT_EQ(job_format(chosen, c.queue), c.format) << c.queue.name;
    EXPECT_EQ(job_format(chosen, {"other", platform::QueueState::idle, "", 0, c.queue.format, {}}),
              c.queue.format);
  }

  const struct {
    PaperChoice paper;
    const platform::PrinterQueue* queue;
    double width;
    double height;
  } papers[] = {
      {PaperChoice::automatic, &pdf_a4, 595.28, 841.89},
      {PaperChoice::automatic, &raw_unknown, 0, 0},
      {PaperChoice::automatic, nullptr, 0, 0},
      {PaperChoice::letter, &pdf_a4, 612, 792},
      {PaperChoice::legal, nullptr, 612, 1008},
      {PaperChoice::a4, &raw_unknown, 595.28, 841.89},
  };
  for (const auto& c : papers) {
    TextSettings chosen;
    chosen.paper = c.paper;
    const platform::PaperSize paper = job_paper(chosen, c.queue);
    EXPECT_NEAR(paper.width, c.width, 0.01);
    EXPECT_NEAR(paper.height, c.height, 0.01);
  }
}

}  // namespace
}  // namespace lorvane::config
