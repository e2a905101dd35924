// The whole program on the test machine: start, title screen, file screen, menu-bar walk, quit.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/test_machine/test_machine.h"
#include "shell/run.h"
#include "ui/settings_record.h"

namespace lorvane::shell {
namespace {

using platform::TestMachine;

// One TestMachine per test. exit_code keeps -1 until run_program returns on the machine.
class ProgramScenario : public ::testing::Test {
 protected:
  void start() {
    machine.start([this] { exit_code = run_program(machine); });
  }
  // The name is appended with no separator, so the config directory string has to end in a slash,
  // as the one set in the blocker test does.
  std::string config_file(const char* name = "lorv6.cfg") {
    return machine.config_directory() + name;
  }
  // Writes exactly settings_record_size bytes of the record, the layout the program reads back at
  // start.
  void write_config(const SettingsRecord& record) {
    std::FILE* file = std::fopen(config_file().c_str(), "wb");
    std::fwrite(record.bytes(), 1, settings_record_size, file);
    std::fclose(file);
  }

  TestMachine machine;
  int exit_code = -1;
};

// With no settings file this is a first run: one beep and a title screen that waits. After that
// comes the file list, then q, the quit prompt and y.
TEST_F(ProgramScenario, FirstRunShowsTheTitleThenTheFileListAndQuitsOnY) {
  machine.write_file('C', "README.TXT", "hello\r\n");
  start();
  EXPECT_EQ(machine.text(22, 55, 13), " Press a key ") << machine.screen_dump();
  ASSERT_EQ(machine.beeps().size(), 1u) << "the first run warns";
  machine.press("Space");
  machine.settle();
  EXPECT_EQ(machine.text(0, 1, 14), " LORVANE V6.6 ") << machine.screen_dump();
  EXPECT_EQ(machine.text(5, 1, 10), "README.TXT") << machine.screen_dump();
  machine.press("q");
  machine.settle();
  EXPECT_EQ(machine.text(5, 59, 13), "Quit Lorvane?") << machine.screen_dump();
  machine.press("y");
  machine.settle();
  ASSERT_TRUE(machine.program_finished());
  EXPECT_EQ(exit_code, 0);
  ASSERT_EQ(std::filesystem::file_size(config_file()), settings_record_size);
  // The config directory is reached from drive C as ../config, so this reads the same file whose
  // size was just checked.
  const std::string record = machine.read_file('C', "../config/lorv6.cfg");
  ASSERT_EQ(record.size(), settings_record_size);
  // Offsets 0 and 75 of the saved record are checked against the values a first run writes.
  EXPECT_EQ(static_cast<std::uint8_t>(record[0]), 0x70) << "the VGA colour scheme of a first run";
  EXPECT_EQ(record[75], '7') << "the adapter's digit";
  EXPECT_TRUE(machine.video().blink()) << "blinking is back at exit";
}

// A record with title_pause 0 skips the title screen, and no beep means the program did not treat
// this as a first run.
TEST_F(ProgramScenario, SecondRunReadsTheFileBackAndSkipsTheFirstRunScreen) {
  SettingsRecord saved = SettingsRecord::defaults();
  saved.title_pause = 0;
  saved.attr_normal = 0x1E;
  write_config(saved);
  start();
  EXPECT_TRUE(machine.beeps().empty());
  EXPECT_EQ(machine.text(0, 1, 14), " LORVANE V6.6 ") << "no title screen with title_pause 0";
  EXPECT_EQ(machine.attr(1, 38), 0x1E) << "attr_normal from the file";
  // Esc from the file screen opens the quit prompt, and Enter takes its bar, which starts on Yes.
  machine.press("Esc");
  machine.press("Enter");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

// Left in the quit prompt walks to the Help menu and Right walks back. n closes the prompt without
// quitting, and Esc then y quits for real.
TEST_F(ProgramScenario, RightInTheQuitPromptWalksOnAndLeftComesBack) {
  start();
  machine.press("Space");
  machine.press("Esc");
  machine.press("Left");
  machine.settle();
  EXPECT_FALSE(machine.program_finished());
  EXPECT_NE(machine.text(5, 59, 13), "Quit Lorvane?") << "the Help menu replaced the prompt";
  machine.press("Right");
  machine.settle();
  EXPECT_EQ(machine.text(5, 59, 13), "Quit Lorvane?") << "Right in the Help menu walks back";
  machine.press("n");
  machine.settle();
  EXPECT_FALSE(machine.program_finished());
  machine.press("Esc");
  machine.press("y");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

// Alt-S and Ctrl-F each change one setting. Ending from outside while the prompt waits must still
// write the record, with those bytes at offsets 95 and 189.
TEST_F(ProgramScenario, EndedFromOutsideItSavesTheSettingsAsItsExitDoes) {
  // A setting changed, then the terminal closes (or SIGTERM) while a menu waits.
  start();
  machine.press("Space");
  machine.press("Alt-S");
  machine.press("Ctrl-F");
  machine.press("Esc");
  machine.settle();
  ASSERT_EQ(machine.text(5, 59, 13), "Quit Lorvane?") << machine.screen_dump();
  machine.end_from_outside();
  machine.settle();
  ASSERT_TRUE(machine.program_finished());
  const std::string record = machine.read_file('C', "../config/lorv6.cfg");
  ASSERT_EQ(record.size(), settings_record_size);
  EXPECT_EQ(record[95], 1) << "sound_off";
  EXPECT_EQ(record[189], 1) << "filter_on";
  EXPECT_EQ(static_cast<std::uint8_t>(record[0]), 0x70) << "the first run's colours, as at exit";
}

// blocker is a plain file, so the directory under it cannot be made. Quitting then shows the
// failure box, waits for a key and still returns 0.
TEST_F(ProgramScenario, UnwritableConfigurationDirectoryShowsTheFailureBoxAndStillEnds) {
  machine.write_file('C', "blocker", "");
  machine.set_config_directory(machine.drive_root('C') + "/blocker/config/");
  start();
  machine.press("Space");
  machine.press("Esc");
  machine.press("y");
  machine.settle();
  EXPECT_FALSE(machine.program_finished());
  EXPECT_EQ(machine.text(13, 9, 42), "Lorvane could not find the following path.")
      << machine.screen_dump();
  machine.press("Space");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_EQ(exit_code, 0);
}

// The text settings file is read after the record and written at exit with what was changed;
// one that cannot be written is named in the failure box.
TEST_F(ProgramScenario, TheTextSettingsFileIsReadAtStartAndWrittenAtExit) {
  // Runs once writable and once owner-read-only. Each pass uses its own machine, which shadows the
  // fixture's.
  for (const bool read_only : {false, true}) {
    SCOPED_TRACE(read_only);
    TestMachine machine;
    int exit_code = -1;
    machine.set_printer_queues(
        {{"office", platform::QueueState::idle, "", 0, platform::QueueFormat::pdf, {}}});
    std::filesystem::create_directories(machine.config_directory());
    const std::string path = machine.config_directory() + "lorvane.conf";
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs("# mine\nqueue.office.format = raw\n", file);
    std::fclose(file);
    if (read_only) {
      // The read-only pass makes the exit write fail, so the failure box names lorvane.conf on row
      // 14 and the file keeps its text.
      std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    }
    SettingsRecord record = SettingsRecord::defaults();
    record.title_pause = 0;
    std::FILE* cfg = std::fopen((machine.config_directory() + "lorv6.cfg").c_str(), "wb");
    std::fwrite(record.bytes(), 1, settings_record_size, cfg);
    std::fclose(cfg);

    machine.start([&] { exit_code = run_program(machine); });
    // s, s, t reaches the screen where the office queue's format read from the file, raw, is
    // shown.
    for (const char* key : {"s", "s", "t"}) machine.press(key);
    machine.settle();
    EXPECT_EQ(machine.text(10, 11, 6), "office") << machine.screen_dump();
    EXPECT_EQ(machine.text(10, 34, 4), "Raw*");
    // End then f sets the format to PDF. The four Esc keys climb back to the file screen's quit
    // prompt.
    machine.press("End");
    machine.press("f");
    machine.settle();
    EXPECT_EQ(machine.text(10, 34, 4), "PDF*");
    for (const char* key : {"Esc", "Esc", "Esc", "Esc", "y"}) machine.press(key);
    machine.settle();
    if (read_only) {
      EXPECT_EQ(machine.text(13, 9, 42), "Lorvane could not find the following path.")
          << machine.screen_dump();
      EXPECT_NE(machine.text(14, 9, 64).find("lorvane.conf"), std::string::npos)
          << machine.screen_dump();
      machine.press("Space");
      machine.settle();
    }
    ASSERT_TRUE(machine.program_finished()) << machine.screen_dump();
    EXPECT_EQ(exit_code, 0);
    std::FILE* in = std::fopen(path.c_str(), "rb");
    char text[256] = {};
    std::fread(text, 1, sizeof text - 1, in);
    std::fclose(in);
    // The written file keeps the user's comment, replaces the changed value and adds the paper and
    // pdf_font lines after it.
    EXPECT_EQ(std::string(text), read_only ? "# mine\nqueue.office.format = raw\n"
                                           : "# mine\nqueue.office.format = pdf\npaper = auto\n"
                                             "pdf_font = DejaVu Sans Mono\n");
  }
}

// The encoding chosen in the viewer is the file's: it is there when the file is viewed again and
// in the text settings file, under the file's real Linux path (not the name the list shows), at
// exit.
TEST_F(ProgramScenario, AnEncodingChosenInTheViewerStaysWithTheFile) {
  SettingsRecord record = SettingsRecord::defaults();
  record.title_pause = 0;
  std::filesystem::create_directories(machine.config_directory());
  write_config(record);
  machine.write_file('C', "cafe.txt", "caf\xE9\n");
  start();
  // v, v opens NOTE in the viewer, whose status row shows the encoding at column 14. Three presses
  // of e step it from CP437 to Lat-1.
  for (const char* key : {"v", "v"}) machine.press(key);
  machine.settle();
  EXPECT_EQ(machine.text(24, 14, 5), "CP437") << machine.screen_dump();
  for (const char* key : {"e", "e", "e"}) machine.press(key);
  machine.settle();
  EXPECT_EQ(machine.text(24, 14, 5), "Lat-1") << machine.screen_dump();
  // Reopening the same file brings back Lat-1, so the choice is stored per file rather than per
  // viewer session.
  for (const char* key : {"Esc", "v", "v"}) machine.press(key);
  machine.settle();
  EXPECT_EQ(machine.text(24, 14, 5), "Lat-1") << machine.screen_dump();
  // Latin-1 0xE9 is é, which the screen's CP437 cell set holds as 0x82.
  EXPECT_EQ(machine.text(0, 0, 4), "caf\x82") << "shown as Latin-1";
  for (const char* key : {"Esc", "q", "y"}) machine.press(key);
  machine.settle();
  ASSERT_TRUE(machine.program_finished()) << machine.screen_dump();
  const std::string conf = machine.read_file('C', "../config/lorvane.conf");
  // The key in lorvane.conf is the canonical host path of the file, so the test builds it the same
  // way.
  const std::string path =
      std::filesystem::weakly_canonical(machine.drive_root('C') + "/cafe.txt").string();
  EXPECT_NE(conf.find("\nencoding." + path + " = latin-1\n"), std::string::npos) << conf;
}

// Today's fault: the unreadable file was silently replaced by the defaults at exit, for good.
TEST_F(ProgramScenario, UnreadableConfigurationRunsOnDefaultsAndIsLeftAsItWas) {
  std::filesystem::create_directories(machine.config_directory());
  // The symlink points at its own name, a loop, so the file exists but cannot be opened.
  std::filesystem::create_symlink("lorv6.cfg", config_file());  // cannot be opened
  start();
  ASSERT_EQ(machine.beeps().size(), 1u) << "the start warns";
  EXPECT_EQ(machine.text(22, 55, 13), " Press a key ") << "the defaults' title screen";
  machine.press("Space");
  machine.settle();
  // Defaults are used, not first-run colours, because the file exists.
  EXPECT_EQ(machine.attr(1, 38), SettingsRecord::defaults().attr_normal)
      << "no first-run colours: this is not a first run";
  machine.press("Esc");
  machine.press("y");
  machine.settle();
  EXPECT_FALSE(machine.program_finished());
  // At exit the record cannot be written through the loop, so the failure box names the config
  // file and the link is left as it was.
  EXPECT_EQ(machine.text(14, 9, static_cast<int>(config_file().size())), config_file())
      << machine.screen_dump();
  machine.press("Space");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_TRUE(std::filesystem::is_symlink(config_file()));
  EXPECT_EQ(std::filesystem::read_symlink(config_file()), "lorv6.cfg");
}

// Today's fault: such a record beeped and rebuilt the screen for ever.
TEST_F(ProgramScenario, MaskNamingAMissingPathShowsEverythingInTheStartDirectory) {
  machine.write_file('C', "README.TXT", "hello\r\n");
  SettingsRecord saved = SettingsRecord::defaults();
  saved.title_pause = 0;
  // The mask, copied into the record's file_mask, names a directory that does not exist.
  const std::string mask = "\\NOPE\\*.TXT";
  std::copy(mask.begin(), mask.end(), saved.file_mask.begin());
  write_config(saved);
  start();
  EXPECT_EQ(machine.text(5, 1, 10), "README.TXT") << machine.screen_dump();
  // The program falls back to the start directory and sounds exactly one warning beep.
  EXPECT_EQ(machine.beeps(), std::vector<platform::BeepKind>{platform::BeepKind::warning});
  machine.press("Esc");
  machine.press("y");
  machine.settle();
  ASSERT_TRUE(machine.program_finished());
  // The mask is expected at offset 8 of the record written at exit, unchanged.
  EXPECT_EQ(machine.read_file('C', "../config/lorv6.cfg").substr(8, mask.size()), mask)
      << "the record keeps its mask";
}

TEST_F(ProgramScenario, TheMachinesStartNoticeIsShownBeforeTheFileScreen) {
  machine.write_file('C', "README.TXT", "hello\r\n");
  // The second argument is a start notice. Its lines go into a box framed at row 7, column 7, with
  // control bytes drawn as cells.
  machine.start([this] { exit_code = run_program(machine, "First line\n/home/\x01\rme"); });
  machine.press("Space");  // past the title screen
  machine.settle();
  EXPECT_EQ(machine.text(9, 9, 10), "First line") << machine.screen_dump();
  EXPECT_EQ(machine.text(10, 9, 10), "/home/\x01\rme") << "shown as cells, never as mark-up";
  EXPECT_EQ(machine.text(17, 9, 12), "Press a key.");
  EXPECT_EQ(machine.ch(7, 7), 0xC9);
  machine.press("Space");
  machine.settle();
  EXPECT_EQ(machine.text(5, 1, 10), "README.TXT") << machine.screen_dump();
  machine.press("Esc");
  machine.press("y");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

// F9 opens the information screen, Alt-A opens another screen and F10 a third that must differ
// from it. The extra Esc before y closes that screen, and the next Esc opens the quit prompt.
TEST_F(ProgramScenario, FileScreenKeysOpenTheHelpAndInformationScreens) {
  start();
  machine.press("Space");
  machine.press("F9");
  machine.settle();
  EXPECT_EQ(machine.text(8, 9, 7), "I N F O") << machine.screen_dump();
  machine.press("Esc");
  machine.press("Alt-A");
  machine.settle();
  EXPECT_NE(machine.text(8, 9, 7), "I N F O");
  const std::string with_alt_screen = machine.screen_dump();
  machine.press("Esc");
  machine.press("F10");
  machine.settle();
  EXPECT_NE(machine.screen_dump(), with_alt_screen) << "the mouse help replaced the Alt keys";
  machine.press("Esc");
  machine.press("Esc");
  machine.press("y");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

// f, c opens the copy prompt for the tagged file. Typing d: and pressing Enter copies it to D: and
// leaves the source in place.
TEST_F(ProgramScenario, TaggedFileCopiedToAnotherDriveThroughTheFileMenu) {
  machine.write_file('C', "NOTE.TXT", "some text\r\n");
  start();
  machine.press("Space");  // past the title screen
  machine.press("Space");  // tag the file under the bar
  machine.press("f");
  machine.press("c");
  machine.type("d:");
  machine.press("Enter");
  machine.settle();
  EXPECT_EQ(machine.read_file('D', "NOTE.TXT"), "some text\r\n") << machine.screen_dump();
  EXPECT_EQ(machine.read_file('C', "NOTE.TXT"), "some text\r\n");
  machine.press("Esc");
  machine.press("y");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

// The list on the screen is only a picture of the list: with every cell of the grid overwritten,
// tagging, printing and copying still act on the files the user chose.
TEST_F(ProgramScenario, TagsPrintsAndCopiesFollowTheListWhateverTheGridShows) {
  machine.write_file('C', "A.TXT", "alpha\r\n");
  machine.write_file('C', "B.TXT", "beta\r\n");
  machine.write_file('C', "C.TXT", "gamma\r\n");
  // Fills rows 5 to 23, the file grid, with Z cells, so any later action that read names or tags
  // from the screen would go wrong.
  const auto scribble = [&] {
    for (int row = 5; row <= 23; ++row) {
      for (int col = 0; col < 80; ++col) machine.video().at(row, col) = {'Z', 0x07};
    }
  };
  start();
  machine.press("Space");  // past the title screen
  machine.press("Space");  // tags A.TXT
  machine.press("Down");
  machine.press("Down");
  machine.settle();
  scribble();
  machine.press("Space");  // tags C.TXT
  machine.settle();
  // C.TXT is the third name, at row 7, and the program redraws its tag marker there after the grid
  // was scribbled over.
  EXPECT_EQ(machine.ch(7, 13), 0x11) << "its marker drawn again";
  scribble();
  machine.press("p");
  machine.press("p");
  machine.settle();
  // The two tagged files reach LPT1 and B.TXT does not.
  const std::string printed = machine.device_output(platform::DeviceName::lpt1);
  EXPECT_NE(printed.find("alpha"), std::string::npos) << printed;
  EXPECT_EQ(printed.find("beta"), std::string::npos) << printed;
  EXPECT_NE(printed.find("gamma"), std::string::npos) << printed;

  scribble();
  machine.press("Up");
  machine.press("Space");  // tags B.TXT
  machine.settle();
  scribble();
  machine.press("f");
  machine.press("c");
  machine.type("d:");
  machine.press("Enter");
  machine.settle();
  // Only B.TXT is expected on D:, so tags set before the print do not carry into this copy.
  EXPECT_EQ(machine.read_file('D', "B.TXT"), "beta\r\n") << machine.screen_dump();
  EXPECT_FALSE(machine.file_exists('D', "A.TXT"));
  EXPECT_FALSE(machine.file_exists('D', "C.TXT"));
  machine.press("Esc");
  machine.press("y");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

// A file named on the command line: the bar starts on it, on whichever page it stands.
TEST_F(ProgramScenario, TheBarStartsOnTheFileNamedAtStart) {
  // Each case lists the files on C:, the name given at start, and the text the list shows for it.
  struct Case {
    std::vector<std::string> files;
    std::string start_file;
    std::string shown;  // its name on the screen
  };
  std::vector<std::string> many;
  // This is 130 names. The scan below covers 19 rows by 6 columns, 114 cells, so they do not all
  // fit in one view.
  for (int i = 0; i < 130; ++i) many.push_back("F" + std::to_string(1000 + i) + ".TXT");
  const Case cases[] = {
      {many, "F1120.TXT", "F1120.TXT"},
      {{"long name b.txt", "long name a.txt"}, "long name b.txt", "LONGNA~2.TXT"},
  };
  for (const Case& c : cases) {
    TestMachine fresh;
    for (const std::string& name : c.files) fresh.write_file('C', name, "x\r\n");
    SettingsRecord saved = SettingsRecord::defaults();
    saved.title_pause = 0;
    std::FILE* file = std::fopen((fresh.config_directory() + "lorv6.cfg").c_str(), "wb");
    std::fwrite(saved.bytes(), 1, settings_record_size, file);
    std::fclose(file);
    // No start notice, and the start file as the third argument.
    fresh.start([&] { run_program(fresh, {}, c.start_file); });
    int bar_row = -1;
    int bar_col = -1;
    // Finds the bar by its attribute at each column start 1, 14, 27, 40, 53 and 66. If several
    // cells match, the last one wins.
    for (int row = 5; row <= 23; ++row) {
      for (int col = 1; col <= 66; col += 13) {
        if (fresh.attr(row, col) == saved.attr_cursor) {
          bar_row = row;
          bar_col = col;
        }
      }
    }
    ASSERT_GE(bar_row, 0) << fresh.screen_dump();
    EXPECT_EQ(fresh.text(bar_row, bar_col, 12).c_str(), c.shown) << fresh.screen_dump();
    fresh.press("Esc");
    fresh.press("y");
    fresh.settle();
  }
}

}  // namespace
}  // namespace lorvane::shell
