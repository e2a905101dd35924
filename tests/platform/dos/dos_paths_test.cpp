/*
 * Checks how Dos maps typed DOS names onto the host directories: drive letters, either slash, case
 * folding, dot steps, short aliases for long or non-ASCII names and per-drive current directories.
 * It then checks the attribute masks, error codes, date words and sizes that searches report.
 * DosPaths and DosSearch each lay out a fixed set of host files before every test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>

#include "platform/dos/dos_fixture.h"

namespace lorvane::platform::testing {
namespace {

namespace fs = std::filesystem;

class DosPaths : public DosFixture {
 protected:
  // Mixed case and a space in the host names force lookups to fold case and go through aliases; D:
  // gets its own file so the two drive roots can be told apart.
  DosPaths() {
    c.write("Docs/Sub/file.txt", "sub file");
    c.write("Long Directory Name/x.txt", "long dir");
    c.write("readme.TXT", "readme");
    d.write("other.txt", "on d");
  }
};

struct ResolveCase {
  const char* path;
  DosError error;
  const char* host;  // below the C: root
};

TEST_F(DosPaths, ResolveDriveSeparatorsCaseAliasesAndDots) {
  const ResolveCase cases[] = {
      {"C:\\DOCS\\SUB\\FILE.TXT", dos_error::none, "Docs/Sub/file.txt"},
      {"docs/sub/File.Txt", dos_error::none, "Docs/Sub/file.txt"},
      {"\\Docs\\Sub\\..\\Sub\\.\\FILE.TXT", dos_error::none, "Docs/Sub/file.txt"},
      {"..\\..\\..\\DOCS\\SUB\\FILE.TXT", dos_error::none, "Docs/Sub/file.txt"},
      {"c:longdi~1\\X.TXT", dos_error::none, "Long Directory Name/x.txt"},
      {"LONG DIRECTORY NAME\\x.txt", dos_error::none, "Long Directory Name/x.txt"},
      {"README.TXT", dos_error::none, "readme.TXT"},
      {"readme.txt", dos_error::none, "readme.TXT"},
      {"\\docs\\NewFile.Txt", dos_error::none, "Docs/NewFile.Txt"},
      {"\\MISSING\\FILE.TXT", dos_error::path_not_found, ""},
      {"README.TXT\\FILE.TXT", dos_error::path_not_found, ""},
      {"Q:\\FILE.TXT", dos_error::path_not_found, ""},
      {"DO*\\FILE.TXT", dos_error::path_not_found, ""},
  };
  for (const ResolveCase& test : cases) {
    std::string host;
    EXPECT_EQ(dos.host_path(test.path, host), test.error) << test.path;
    if (test.error == dos_error::none) {
      EXPECT_EQ(host, c.str() + "/" + test.host) << test.path;
    }
  }
  std::string host;
  // A drive letter followed directly by a name resolves on that drive, here at D:'s root.
  ASSERT_EQ(dos.host_path("D:OTHER.TXT", host), dos_error::none);
  EXPECT_EQ(host, d.str() + "/other.txt");
}

TEST_F(DosPaths, CurrentDirectoryIsKeptPerDriveInShortNames) {
  std::string current = "unchanged";
  // Drive numbers count C: as 2 and D: as 3; an empty string stands for the root, with no leading
  // backslash.
  EXPECT_EQ(dos.get_current_directory(2, current), dos_error::none);
  EXPECT_EQ(current, "");

  ASSERT_EQ(dos.change_directory("long directory name"), dos_error::none);
  EXPECT_EQ(dos.get_current_directory(2, current), dos_error::none);
  EXPECT_EQ(current, "LONGDI~1");
  EXPECT_EQ(read_all("x.txt"), "long dir");

  ASSERT_EQ(dos.change_directory("\\docs/SUB"), dos_error::none);
  dos.get_current_directory(2, current);
  EXPECT_EQ(current, "DOCS\\SUB");
  ASSERT_EQ(dos.change_directory(".."), dos_error::none);
  dos.get_current_directory(2, current);
  EXPECT_EQ(current, "DOCS");

  d.make_dir("Dir");
  ASSERT_EQ(dos.change_directory("D:\\DIR"), dos_error::none);
  // Changing the directory on D: does not make D: current; the current drive stays 2.
  EXPECT_EQ(dos.current_drive(), 2);
  dos.get_current_directory(3, current);
  EXPECT_EQ(current, "DIR");
  EXPECT_EQ(dos.host_directory(3), d.str() + "/Dir");

  // Each failed change leaves the stored directory as it was, as the DOCS check below confirms;
  // drive 5, the unmapped E:, gives invalid_drive rather than path_not_found.
  EXPECT_EQ(dos.change_directory("\\NOWHERE"), dos_error::path_not_found);
  EXPECT_EQ(dos.change_directory("\\README.TXT"), dos_error::path_not_found);
  EXPECT_EQ(dos.change_directory(""), dos_error::path_not_found);
  dos.get_current_directory(2, current);
  EXPECT_EQ(current, "DOCS");
  EXPECT_EQ(dos.get_current_directory(5, current), dos_error::invalid_drive);
}

TEST_F(DosPaths, SelectDriveIgnoresUnmappedLettersAndCountsDrives) {
  // The returned 4 is the same for a mapped drive, for 0 and for 25, but only the mapped number 3
  // changes the current drive, so later relative names resolve on D:.
  EXPECT_EQ(dos.select_drive(3), 4);
  EXPECT_EQ(dos.current_drive(), 3);
  EXPECT_EQ(dos.select_drive(0), 4);
  EXPECT_EQ(dos.select_drive(25), 4);
  EXPECT_EQ(dos.current_drive(), 3);
  EXPECT_EQ(read_all("OTHER.TXT"), "on d");
}

TEST_F(DosPaths, StartDirectoryMayBeAbsoluteOrRelative) {
  // The third drive field is the start directory, given either as a full host path or relative to
  // the root. Both forms come back as short upper-case names, and a root written with a trailing
  // slash is not doubled in host_directory.
  Dos absolute({{'C', c.str(), c.str() + "/Docs/Sub"}}, 2, devices);
  Dos relative({{'C', c.str() + "/", "Docs"}}, 2, devices);
  std::string current;
  absolute.get_current_directory(2, current);
  EXPECT_EQ(current, "DOCS\\SUB");
  relative.get_current_directory(2, current);
  EXPECT_EQ(current, "DOCS");
  EXPECT_EQ(relative.host_directory(2), c.str() + "/Docs");
}

TEST_F(DosPaths, NewEntriesKeepTheTypedCase) {
  // A name holding * or an escape byte is refused with path_not_found rather than created.
  EXPECT_EQ(write_new("\\Docs\\MixedCase.Txt", "x"), dos_error::none);
  EXPECT_EQ(dos.make_directory("NewDir"), dos_error::none);
  EXPECT_TRUE(c.exists("Docs/MixedCase.Txt"));
  EXPECT_TRUE(fs::is_directory(c.path() / "NewDir"));
  EXPECT_EQ(write_new("bad*name.txt", "x"), dos_error::path_not_found);
  EXPECT_EQ(dos.make_directory("a\x1b"
                               "b"),
            dos_error::path_not_found);
}

// Four long names shown as LONGFI~1.TXT to LONGFI~4.TXT, holding "a" to "d".
TEST_F(DosFixture, AShortNameKeepsItsFileWhateverHappensBesideIt) {
  for (const char letter : std::string("abcd")) {
    c.write(std::string("long file ") + letter + ".txt", std::string(1, letter));
  }
  using Names = std::vector<std::string>;
  EXPECT_EQ(search("LONG*.*", 0),
            (Names{"LONGFI~1.TXT:0", "LONGFI~2.TXT:0", "LONGFI~3.TXT:0", "LONGFI~4.TXT:0"}));
  // Deleting or renaming entries beside an alias does not renumber it: after ~1 and ~2 are deleted
  // and ~3 is moved to the root, LONGFI~4.TXT still reads d.
  ASSERT_EQ(dos.delete_file("LONGFI~1.TXT"), dos_error::none);
  EXPECT_EQ(read_all("LONGFI~2.TXT"), "b");
  ASSERT_EQ(dos.delete_file("LONGFI~2.TXT"), dos_error::none);
  EXPECT_TRUE(c.exists("long file c.txt"));
  ASSERT_EQ(dos.rename("LONGFI~3.TXT", "\\moved.txt"), dos_error::none);
  EXPECT_EQ(read_all("LONGFI~4.TXT"), "d");
  // New entries, and one whose real name looks like a gone entry's alias, get aliases of
  // their own; a gone entry's alias names nothing.
  ASSERT_EQ(write_new("long file e.txt", "e"), dos_error::none);
  // Typed longfi~4.txt matches the existing alias before the host name with the same spelling, so
  // it opens d. Numbering continues with 5 and 6 instead of reusing the freed 1 to 3.
  c.write("longfi~4.txt", "look-alike");
  EXPECT_EQ(search("LONG*.*", 0), (Names{"LONGFI~4.TXT:0", "LONGFI~5.TXT:0", "LONGFI~6.TXT:0"}));
  EXPECT_EQ(read_all("LONGFI~4.TXT"), "d");
  EXPECT_EQ(read_all("longfi~4.txt"), "d");
  EXPECT_EQ(read_all("LONGFI~5.TXT"), "e");
  EXPECT_EQ(read_all("LONGFI~6.TXT"), "look-alike");
  EXPECT_EQ(read_all("LONGFI~1.TXT"), "<not opened>");
}

// Code page 437 0x82 is e acute, 0x8B i diaeresis; Linux names are UTF-8.
TEST_F(DosFixture, TypedCharactersBeyondAsciiNameUtf8Entries) {
  c.write("caf\xC3\xA9.txt", "existing");
  // The typed byte is matched against the UTF-8 host spelling, and the ASCII letters around it
  // still fold case.
  EXPECT_EQ(read_all("caf\x82.txt"), "existing");
  EXPECT_EQ(read_all("CAF\x82.TXT"), "existing");
  ASSERT_EQ(dos.make_directory("R\x82sum\x82"), dos_error::none);
  EXPECT_TRUE(fs::is_directory(c.path() / "R\xC3\xA9sum\xC3\xA9"));
  ASSERT_EQ(dos.change_directory("\\r\x82sum\x82"), dos_error::none);
  ASSERT_EQ(write_new("\x82t\x82.txt", "summer"), dos_error::none);
  EXPECT_EQ(c.read("R\xC3\xA9sum\xC3\xA9/\xC3\xA9t\xC3\xA9.txt"), "summer");
  ASSERT_EQ(dos.rename("\x82t\x82.txt", "\\na\x8Bve.txt"), dos_error::none);
  EXPECT_EQ(c.read("na\xC3\xAFve.txt"), "summer");
  // The character with no ASCII form shows as an underscore in the alias.
  EXPECT_EQ(search("\\NA\x8Bve.txt", 0), (std::vector<std::string>{"NA_VE~1.TXT:0"}));
  // A Linux path typed as a device or file name.
  ASSERT_EQ(write_new(c.str() + "/\x82.log", "log"), dos_error::none);
  EXPECT_EQ(c.read("\xC3\xA9.log"), "log");
  std::uint8_t attr = 0;
  EXPECT_EQ(dos.get_attributes("\\caf\x82.txt", attr), dos_error::none);
  EXPECT_EQ(dos.delete_file("\\caf\x82.txt"), dos_error::none);
  EXPECT_FALSE(c.exists("caf\xC3\xA9.txt"));
}

class DosSearch : public DosFixture {
 protected:
  // Each entry yields one attribute: removed write bits give read-only 1, a leading dot hidden 2,
  // a dangling link system 4, a directory 16, and .git both at 18.
  DosSearch() {
    c.write("a.txt", "12345");
    c.write("ro.txt", "r");
    fs::permissions(c.path() / "ro.txt",
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    c.write(".hidden", "h");
    c.make_dir("dir");
    c.make_dir(".git");
    fs::create_symlink(c.path() / "nowhere", c.path() / "link");
    c.write("dir/inner.txt", "i");
  }
};

TEST_F(DosSearch, AttributeMaskLetsThroughOnlyWhatItNames) {
  using Names = std::vector<std::string>;
  // Read-only files show under every mask here, even 0. Every other attribute must be named in the
  // mask to let its entries through, and *.TXT still leaves DIR out.
  EXPECT_EQ(search("*.*", 0), (Names{"A.TXT:0", "RO.TXT:1"}));
  EXPECT_EQ(search("*.*", dos_attr::directory), (Names{"A.TXT:0", "DIR:16", "RO.TXT:1"}));
  EXPECT_EQ(search("*.*", dos_attr::hidden), (Names{"HIDDEN~1:2", "A.TXT:0", "RO.TXT:1"}));
  EXPECT_EQ(search("*.*", dos_attr::system), (Names{"A.TXT:0", "LINK:4", "RO.TXT:1"}));
  EXPECT_EQ(search("*.*", dos_attr::hidden | dos_attr::directory),
            (Names{"GIT~1:18", "HIDDEN~1:2", "A.TXT:0", "DIR:16", "RO.TXT:1"}));
  EXPECT_EQ(search("*.TXT", dos_attr::directory), (Names{"A.TXT:0", "RO.TXT:1"}));
}

TEST_F(DosSearch, DotEntriesAppearInSubdirectoriesOnly) {
  using Names = std::vector<std::string>;
  // The . and .. entries are listed only when the directory bit is in the mask and only below the
  // root; * alone also matches names with an extension.
  EXPECT_EQ(search("\\DIR\\*.*", dos_attr::directory), (Names{".:16", "..:16", "INNER.TXT:0"}));
  ASSERT_EQ(dos.change_directory("dir"), dos_error::none);
  EXPECT_EQ(search("*.*", 0), (Names{"INNER.TXT:0"}));
  EXPECT_EQ(search("*", dos_attr::directory), (Names{".:16", "..:16", "INNER.TXT:0"}));
  std::uint8_t attr = 0;
  EXPECT_EQ(dos.get_attributes("..", attr), dos_error::none);
  EXPECT_EQ(attr, dos_attr::directory);
  EXPECT_EQ(dos.get_attributes(".", attr), dos_error::none);
  EXPECT_EQ(attr, dos_attr::directory);
}

TEST_F(DosSearch, ErrorsTellNoMatchFromABadPath) {
  DosError error = dos_error::none;
  // no_more_files means a wildcard found nothing in an existing directory, file_not_found means a
  // plain name is absent, and path_not_found means the parent is missing or not a directory. An
  // empty pattern matches nothing.
  EXPECT_TRUE(search("*.DOC", 0, &error).empty());
  EXPECT_EQ(error, dos_error::no_more_files);
  search("MISSING.TXT", 0, &error);
  EXPECT_EQ(error, dos_error::file_not_found);
  search("\\NODIR\\*.*", 0, &error);
  EXPECT_EQ(error, dos_error::path_not_found);
  search("A.TXT\\*.*", 0, &error);
  EXPECT_EQ(error, dos_error::path_not_found);
  search("", 0, &error);
  EXPECT_EQ(error, dos_error::no_more_files);
  EXPECT_EQ(search("a.txt", 0), (std::vector<std::string>{"A.TXT:0"}));

  FindData data;
  ASSERT_EQ(dos.find_first("A.TXT", 0, data), dos_error::none);
  EXPECT_EQ(dos.find_next(data), dos_error::no_more_files);
  EXPECT_EQ(dos.find_next(data), dos_error::no_more_files);
}

TEST_F(DosSearch, AttributesOfSingleEntries) {
  struct Case {
    const char* path;
    DosError error;
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"A.TXT", dos_error::none, 0},
      {"ro.txt", dos_error::none, dos_attr::read_only},
      {"DIR", dos_error::none, dos_attr::directory},
      {".git", dos_error::none, dos_attr::directory | dos_attr::hidden},
      {"LINK", dos_error::none, dos_attr::system},
      {"\\", dos_error::none, dos_attr::directory},
      {"NONE.TXT", dos_error::file_not_found, 0},
      {"NODIR\\A.TXT", dos_error::path_not_found, 0},
      {"PRN", dos_error::file_not_found, 0},
  };
  for (const Case& test : cases) {
    std::uint8_t attr = 0xFF;
    EXPECT_EQ(dos.get_attributes(test.path, attr), test.error) << test.path;
    if (test.error == dos_error::none) {
      EXPECT_EQ(attr, test.attr) << test.path;
    }
  }
  std::uint8_t attr = 0;
  EXPECT_EQ(dos.get_attributes(c.str() + "/dir", attr), dos_error::none);
  EXPECT_EQ(attr, dos_attr::directory);
}

TEST_F(DosSearch, DatesAreLocalDosWordsAndSizesAre64Bit) {
  std::tm local{};
  // tm_mon counts from 0, so 2 is March; tm_isdst -1 leaves the DST choice to mktime so the stamp
  // reads back as 05:06:09 local time.
  local.tm_year = 2021 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 9;
  local.tm_isdst = -1;
  const auto when = std::chrono::system_clock::from_time_t(std::mktime(&local));
  fs::last_write_time(c.path() / "a.txt", fs::file_time_type::clock::from_sys(when));
  fs::last_write_time(c.path() / "ro.txt", fs::file_time_type::clock::from_sys(
                                               std::chrono::system_clock::from_time_t(86400)));
  // Five GiB plus 7 does not fit in 32 bits, so getting the exact size back shows the field is not
  // cut to 32 bits.
  constexpr std::uint64_t big = (5ull << 30) + 7;
  c.write("big.dat", "");
  fs::resize_file(c.path() / "big.dat", big);

  FindData data;
  ASSERT_EQ(dos.find_first("A.TXT", 0, data), dos_error::none);
  // The date word packs years since 1980, month and day: 2021 gives 41, March gives 3, day 4. The
  // time word keeps seconds in two-second units, so 9 seconds becomes 4.
  EXPECT_EQ(data.stamp.date, (41 << 9) | (3 << 5) | 4);
  EXPECT_EQ(data.stamp.time, (5 << 11) | (6 << 5) | 4);
  EXPECT_EQ(data.size, 5u);
  ASSERT_EQ(dos.find_first("RO.TXT", 0, data), dos_error::none);
  // 0x21 is year 0, month 1, day 1 in that layout, and the time of day drops to 0.
  EXPECT_EQ(data.stamp.date, 0x21);  // before 1980: the first day DOS knows
  EXPECT_EQ(data.stamp.time, 0);
  ASSERT_EQ(dos.find_first("BIG.DAT", 0, data), dos_error::none);
  EXPECT_EQ(data.size, big);
  ASSERT_EQ(dos.find_first("DIR", dos_attr::directory, data), dos_error::none);
  EXPECT_EQ(data.size, 0u);
}

TEST_F(DosSearch, AliasesStayTheSameOnEveryScanAndOpenTheirFile) {
  // Names with an escape sequence, a newline and a byte invalid in UTF-8 must still get aliases
  // that are printable ASCII, at most 12 characters long, unchanged on a rescan, and able to open
  // their own files.
  c.write("evil\x1b[2J name.txt", "escape");
  c.write("new\nline.txt", "newline");
  c.write("caf\xC3\xA9 \xFF.txt", "bytes");
  const std::vector<std::string> first = search("*.*", 0xFF);
  EXPECT_EQ(search("*.*", 0xFF), first);
  std::vector<std::string> contents;
  for (std::string entry : first) {
    const std::string name = entry.substr(0, entry.find(':'));
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char ch) {
      return ch > 0x20 && ch < 0x7F;
    })) << name;
    EXPECT_LE(name.size(), 12u);
    // Only aliased .TXT entries are read; sorting makes the check independent of listing order.
    if (name.find('~') != std::string::npos && name.find(".TXT") != std::string::npos) {
      contents.push_back(read_all(name));
    }
  }
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"bytes", "escape", "newline"}));
}

}  // namespace
}  // namespace lorvane::platform::testing
