/*
 * Tests loading and saving the settings record as a binary file in the config directory, with one
 * file name per screen kind chosen by the segment given to build_config_path. load_settings
 * reports whether a file was read and copies over the record only as many bytes as the file holds.
 * A file that exists but cannot be read sets config_unreadable, which blocks later saves.
 * save_settings writes through symbolic links and zeroes copy_in_progress in the written bytes. On
 * failure it sets config_save_failed, sounds a warning beep and leaves the file and the directory
 * as they were.
 */
#include "config/config_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ui/kit_fixture.h"
#include "ui/screen.h"

namespace lorvane::config {
namespace {

namespace fs = std::filesystem;

// Returns the record's settings_record_size raw bytes, so whole records compare byte for byte.
std::vector<std::uint8_t> bytes_of(const SettingsRecord& record) {
  return {record.bytes(), record.bytes() + settings_record_size};
}

// A file that cannot be opened reads as an empty vector.
std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A file image whose every byte differs from the defaults.
std::vector<std::uint8_t> foreign_image(std::size_t size) {
  // i * 7 + 3 wraps modulo 256. Inside the record, a byte equal to the default has its top bit
  // flipped, so a load that skips any byte shows up. Bytes past the record size are not flipped.
  const std::vector<std::uint8_t> defaults = bytes_of(SettingsRecord::defaults());
  std::vector<std::uint8_t> image(size);
  for (std::size_t i = 0; i < size; ++i) {
    image[i] = static_cast<std::uint8_t>(i * 7 + 3);
    if (i < settings_record_size && image[i] == defaults[i]) image[i] ^= 0x80;
  }
  return image;
}

class ConfigFileTest : public ui::KitTest {
 protected:
  // 0xB800 gives the colour file name lorv6.cfg, and 0xB000 below gives lorv6m.cfg.
  void SetUp() override { build_config_path(config, machine, 0xB800); }
  ConfigFile config;
};

TEST_F(ConfigFileTest, NamesByScreenKindInTheConfigDirectory) {
  EXPECT_EQ(config.config_path, machine.config_directory() + "lorv6.cfg");
  ConfigFile mono;
  build_config_path(mono, machine, 0xB000);
  EXPECT_EQ(mono.config_path, machine.config_directory() + "lorv6m.cfg");
}

TEST_F(ConfigFileTest, MissingFileIsAFirstRunAndChangesNothing) {
  EXPECT_FALSE(load_settings(config, settings));
  EXPECT_FALSE(config.config_unreadable);
  EXPECT_EQ(bytes_of(settings), bytes_of(SettingsRecord::defaults()));
}

// A file that could not be read at start holds settings the run never saw: it is never
// replaced, not even when it can be read by the time the program ends.
TEST_F(ConfigFileTest, UnreadableFileRunsOnTheDefaultsAndIsNeverReplaced) {
  fs::create_symlink("lorv6.cfg", config.config_path);  // a link to itself cannot be opened
  EXPECT_FALSE(load_settings(config, settings));
  EXPECT_TRUE(config.config_unreadable);
  EXPECT_EQ(bytes_of(settings), bytes_of(SettingsRecord::defaults()));

  // The save is refused because config_unreadable is set, and the link is neither followed nor
  // replaced.
  settings.attr_normal = 0x1E;
  save_settings(config, kit);
  EXPECT_TRUE(config.config_save_failed);
  EXPECT_EQ(machine.beeps(), std::vector<platform::BeepKind>{platform::BeepKind::warning});
  EXPECT_TRUE(fs::is_symlink(config.config_path));

  // Even once a readable file sits at the path, config_unreadable still blocks the save, so the
  // image survives. config_save_failed is cleared first so the flag checked afterwards comes from
  // this save.
  const std::vector<std::uint8_t> image = foreign_image(settings_record_size);
  fs::remove(config.config_path);
  write_bytes(config.config_path, image);
  config.config_save_failed = false;
  save_settings(config, kit);
  EXPECT_TRUE(config.config_save_failed);
  EXPECT_EQ(file_bytes(config.config_path), image);
}

TEST_F(ConfigFileTest, ReadOnlyFileIsReadButNeverReplaced) {
  const std::vector<std::uint8_t> image = foreign_image(settings_record_size);
  write_bytes(config.config_path, image);
  // The file can be read but not written, so the load takes its bytes while the save fails and
  // keeps it.
  fs::permissions(config.config_path, fs::perms::owner_read | fs::perms::group_read);
  ASSERT_TRUE(load_settings(config, settings));
  EXPECT_EQ(bytes_of(settings), image);
  settings.attr_normal ^= 0xFF;
  save_settings(config, kit);
  EXPECT_TRUE(config.config_save_failed);
  EXPECT_EQ(file_bytes(config.config_path), image);
}

TEST_F(ConfigFileTest, LinkedFileIsSavedThroughTheLinkToItsTarget) {
  const std::string target = machine.config_directory() + "kept/lorv6.cfg";
  fs::create_directories(machine.config_directory() + "kept");
  write_bytes(target, foreign_image(settings_record_size));
  fs::create_symlink("kept/lorv6.cfg", config.config_path);
  ASSERT_TRUE(load_settings(config, settings));
  settings.attr_normal = 0x1E;
  // copy_in_progress is zeroed because the save writes it as zero, so the target can match the
  // in-memory record.
  settings.copy_in_progress = 0;
  save_settings(config, kit);
  EXPECT_FALSE(config.config_save_failed);
  EXPECT_TRUE(fs::is_symlink(config.config_path));
  EXPECT_EQ(file_bytes(target), bytes_of(settings));
}

TEST_F(ConfigFileTest, RoundTripOfTheWholeRecord) {
  const std::vector<std::uint8_t> image = foreign_image(settings_record_size);
  std::copy(image.begin(), image.end(), settings.bytes());
  // Cleared for the same reason, so the saved file equals the record byte for byte.
  settings.copy_in_progress = 0;
  save_settings(config, kit);
  EXPECT_FALSE(config.config_save_failed);
  EXPECT_EQ(file_bytes(config.config_path), bytes_of(settings));

  SettingsRecord loaded = SettingsRecord::defaults();
  ASSERT_TRUE(load_settings(config, loaded));
  EXPECT_EQ(bytes_of(loaded), bytes_of(settings));
}

TEST_F(ConfigFileTest, SavedRecordNeverCarriesACopyInProgress) {
  settings.copy_in_progress = 1;
  save_settings(config, kit);
  // Offset 315 of the file holds copy_in_progress, and the save writes 0 there.
  EXPECT_EQ(file_bytes(config.config_path)[315], 0);
  EXPECT_EQ(settings.copy_in_progress, 1);  // the running program's own record is left as it is
}

TEST_F(ConfigFileTest, FileLengthDecidesHowMuchIsReplaced) {
  // Each length is loaded over the defaults. A short file, even an empty one, counts as loaded and
  // replaces only as many bytes as it holds. A longer one replaces settings_record_size bytes and
  // the rest is ignored.
  for (const std::size_t length :
       {std::size_t{0}, std::size_t{100}, std::size_t{361}, std::size_t{362}, std::size_t{400}}) {
    SCOPED_TRACE(length);
    const std::vector<std::uint8_t> image = foreign_image(length);
    write_bytes(config.config_path, image);
    SettingsRecord loaded = SettingsRecord::defaults();
    ASSERT_TRUE(load_settings(config, loaded));
    std::vector<std::uint8_t> expected = bytes_of(SettingsRecord::defaults());
    std::copy_n(image.begin(), std::min(length, settings_record_size), expected.begin());
    EXPECT_EQ(bytes_of(loaded), expected);
  }
}

TEST_F(ConfigFileTest, ColourAndMonochromeFilesAreIndependent) {
  ConfigFile mono;
  build_config_path(mono, machine, 0xB000);
  settings.attr_normal = 0x1E;
  save_settings(config, kit);
  settings.attr_normal = 0x70;
  save_settings(mono, kit);

  SettingsRecord colour_loaded = SettingsRecord::defaults();
  SettingsRecord mono_loaded = SettingsRecord::defaults();
  ASSERT_TRUE(load_settings(config, colour_loaded));
  ASSERT_TRUE(load_settings(mono, mono_loaded));
  EXPECT_EQ(colour_loaded.attr_normal, 0x1E);
  EXPECT_EQ(mono_loaded.attr_normal, 0x70);
}

// The config directory is placed below a regular file, so it cannot be created. The save fails
// with exactly one warning beep, and the file in the way keeps its three bytes.
TEST_F(ConfigFileTest, UnwritableDirectoryFailsLoudlyAndWritesNothing) {
  const std::string blocker = machine.config_directory() + "not_a_directory";
  write_bytes(blocker, {1, 2, 3});
  machine.set_config_directory(blocker + "/lorvane/");
  ConfigFile unwritable;
  build_config_path(unwritable, machine, 0xB800);
  save_settings(unwritable, kit);
  EXPECT_TRUE(unwritable.config_save_failed);
  ASSERT_EQ(machine.beeps().size(), 1u);
  EXPECT_EQ(machine.beeps()[0], platform::BeepKind::warning);
  EXPECT_EQ(file_bytes(blocker), (std::vector<std::uint8_t>{1, 2, 3}));
}

// A path that cannot be replaced keeps what is there and leaves no temporary file behind.
TEST_F(ConfigFileTest, FailedSaveLeavesTheDirectoryAsItWas) {
  // A non-empty directory at the config path cannot be replaced. Afterwards it is still there and
  // the config directory holds only that one entry, so no temporary file was left behind.
  fs::create_directories(config.config_path + "/inside");
  save_settings(config, kit);
  EXPECT_TRUE(config.config_save_failed);
  EXPECT_TRUE(fs::is_directory(config.config_path + "/inside"));
  int entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(machine.config_directory())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1);
}

}  // namespace
}  // namespace lorvane::config
