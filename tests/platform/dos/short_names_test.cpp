/*
 * Checks the DOS 8.3 name code. make_short_names returns one short name per input name, in input
 * order: names that already fit are kept in upper case, and the others get a BASE~N alias.
 * ShortNameTable does the same across repeated listings of one directory and keeps every alias it
 * has handed out. is_valid_short_name, match_dos_pattern and parse_device_name are covered as
 * well. Whole result vectors are compared, so any change of position, number or case fails a test.
 */
#include "platform/dos/short_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/dos/devices.h"

namespace lorvane::platform {
namespace {

struct ShortNameCase {
  std::vector<std::string> names;
  std::vector<std::string> expected;
};

class ShortNames : public ::testing::TestWithParam<ShortNameCase> {};

TEST_P(ShortNames, GivesTheExpectedNames) {
  EXPECT_EQ(make_short_names(GetParam().names), GetParam().expected);
}

// In the worked cases, "a.tar.gz" keeps only its last dot, giving base ATAR and extension GZ. "my
// file.txt" loses its blank, and "name." and ".bashrc" are aliased for their edge dots. "x~y.c"
// already fits and is only upper-cased. The two bytes of "é" give one '_' while \xFF\xFE give two.
// "..." and " " both come down to '_'. Clash numbers do not follow input position: "README.TXT",
// second in its list, gets ~1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ShortNames,
    ::testing::Values(
        ShortNameCase{{"readme.txt", "A", "x~y.c"}, {"README.TXT", "A", "X~Y.C"}},
        // Equal without regard to case: neither may show as itself.
        ShortNameCase{{"readme.txt", "README.TXT"}, {"README~2.TXT", "README~1.TXT"}},
        ShortNameCase{{"longfilename.txt", "a.tar.gz", ".bashrc", "my file.txt", "name."},
                      {"LONGFI~1.TXT", "ATAR~1.GZ", "BASHRC~1", "MYFILE~1.TXT", "NAME~1"}},
        // Bytes above 127 and control bytes never reach the screen.
        ShortNameCase{{"caf\xC3\xA9.txt", "a\nb\x1B[2J", "\xFF\xFE.t\x01xt"},
                      {"CAF_~1.TXT", "A_B__2~1", "__~1.T_X"}},
        // A file named after a device stays reachable through an alias.
        ShortNameCase{{"prn.txt", "Con"}, {"PRN~1.TXT", "CON~1"}},
        // An alias never takes a name that a real entry has.
        ShortNameCase{{"longfi~1.txt", "longfilename.txt"}, {"LONGFI~1.TXT", "LONGFI~2.TXT"}},
        ShortNameCase{{"ab~1", "AB~1", "ab~1x"}, {"AB~1~2", "AB~1~1", "AB~1X"}},
        ShortNameCase{{"...", " "}, {"_~2", "_~1"}}));

// Eleven names share the base DOCUME. From the tenth alias on, the tail ~10 takes three
// characters, so the base keeps five (DOCUM~10), and "text" is cut to TEX.
TEST(ShortNameAliases, TenthAliasShortensTheBase) {
  std::vector<std::string> names;
  for (char c = 'a'; c <= 'k'; ++c) names.push_back(std::string("document_") + c + ".text");
  const std::vector<std::string> shorts = make_short_names(names);
  EXPECT_EQ(shorts[0], "DOCUME~1.TEX");
  EXPECT_EQ(shorts[8], "DOCUME~9.TEX");
  EXPECT_EQ(shorts[9], "DOCUM~10.TEX");
  EXPECT_EQ(shorts[10], "DOCUM~11.TEX");
}

// Reversing the input must give each name the alias it had before, so numbering rests on the set
// of names and not on their order. "alpha report.doc" and "ALPHA REPORT.DOC" clash without regard
// to case.
TEST(ShortNameAliases, SameContentsGiveSameAliasesInAnyOrder) {
  std::vector<std::string> names = {"Zeta report.doc",  "alpha report.doc", "ALPHA REPORT.DOC",
                                    "alpha-report.doc", "beta.markdown",    "b.md"};
  const std::vector<std::string> first = make_short_names(names);
  // order[i] is the original index of the name at position i of reversed, so second[i] must equal
  // first[order[i]].
  std::vector<std::size_t> order(names.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::reverse(order.begin(), order.end());
  std::vector<std::string> reversed;
  for (const std::size_t i : order) reversed.push_back(names[i]);
  const std::vector<std::string> second = make_short_names(reversed);
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(second[i], first[order[i]]);
}

// 300 names are built from only 17 numbers and two spellings of the extension, each ending in a
// byte from 0x80 to 0xE3, so many clash. Every alias must still be unique, at most 12 characters
// and printable ASCII without blanks. The real name REPORT~1.TXT, added last, must keep itself.
TEST(ShortNameAliases, AreUniquePrintableAndShort) {
  std::vector<std::string> names;
  for (int i = 0; i < 300; ++i) {
    names.push_back("Report " + std::to_string(i % 17) + (i % 3 == 0 ? ".text" : ".TXT") +
                    std::string(1, static_cast<char>(0x80 + i % 100)));
  }
  names.push_back("REPORT~1.TXT");
  const std::vector<std::string> shorts = make_short_names(names);
  std::set<std::string> seen;
  for (const std::string& name : shorts) {
    EXPECT_TRUE(seen.insert(name).second) << name;
    EXPECT_LE(name.size(), 12u);
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](char c) { return c > 0x20 && c < 0x7F; }))
        << name;
  }
  EXPECT_EQ(shorts.back(), "REPORT~1.TXT");
}

// One directory seen again and again while entries go and come.
struct TableStep {
  std::vector<std::string> names;
  std::vector<std::string> expected;
};

// One table lives through all the steps, so each expected list holds only after the steps before
// it. By the time the real LONGFI~1.TXT arrives, numbers 1 to 5 are spent, hence ~6. In the last
// step X.TXT keeps the X~1.TXT it got while x.txt held X.TXT, though that name is now free.
TEST(ShortNameTable, KeepsEveryNameForTheWholeRun) {
  const std::string a = "long file a.txt";
  const std::string b = "long file b.txt";
  const std::string c = "long file c.txt";
  const std::string d = "long file d.txt";
  const std::string e = "long file e.txt";
  const std::vector<TableStep> steps = {
      {{a, b, c, d, "readme.txt", "x.txt"},
       {"LONGFI~1.TXT", "LONGFI~2.TXT", "LONGFI~3.TXT", "LONGFI~4.TXT", "README.TXT", "X.TXT"}},
      // The others keep theirs when one goes; a new entry never takes a gone one's alias.
      {{b, c, d, e}, {"LONGFI~2.TXT", "LONGFI~3.TXT", "LONGFI~4.TXT", "LONGFI~5.TXT"}},
      // A real name that comes back gets its alias back.
      {{a, c, e}, {"LONGFI~1.TXT", "LONGFI~3.TXT", "LONGFI~5.TXT"}},
      // A real name that looks like a given alias gets one of its own.
      {{a, "LONGFI~1.TXT"}, {"LONGFI~1.TXT", "LONGFI~6.TXT"}},
      // A plain name is given up with its entry; while it is held, a look-alike is aliased.
      {{"README.TXT", "x.txt"}, {"README.TXT", "X.TXT"}},
      {{"README.TXT", "X.TXT", "x.txt"}, {"README.TXT", "X~1.TXT", "X.TXT"}},
      {{"X.TXT"}, {"X~1.TXT"}},
  };
  ShortNameTable table;
  for (const TableStep& step : steps) {
    EXPECT_EQ(table.assign(step.names), step.expected) << step.names.size() << " names";
  }
}

// Lower case ("a.b") and the symbols in "{}$!.#%&" pass. Refused: empty and dot-only names, a dot
// at either end, a base over eight or an extension over three characters, a second dot, a blank or
// '+', a device name even with an extension, and bytes above 127.
TEST(ShortNameValidity, AcceptsOnlyDosNames) {
  for (const char* name : {"A", "ABCDEFGH.TXT", "a.b", "X~1", "{}$!.#%&"}) {
    EXPECT_TRUE(is_valid_short_name(name)) << name;
  }
  for (const char* name : {"", ".", "..", ".A", "A.", "ABCDEFGHI", "A.TEXT", "A.B.C", "A B", "A+B",
                           "NUL", "lpt1.doc", "caf\xC3\xA9"}) {
    EXPECT_FALSE(is_valid_short_name(name)) << name;
  }
}

struct PatternCase {
  const char* pattern;
  const char* name;
  bool matches;
};

class DosPatterns : public ::testing::TestWithParam<PatternCase> {};

// '?' may match no character ("A?.TXT" matches "A.TXT") but not two. Characters after a star in
// the base are not compared, as "R*ME.TXT" matching "RXXXX.TXT" shows. "*." matches only names
// without an extension, and letters compare without regard to case.
TEST_P(DosPatterns, MatchLikeDos) {
  EXPECT_EQ(match_dos_pattern(GetParam().pattern, GetParam().name), GetParam().matches)
      << GetParam().pattern << " against " << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DosPatterns,
    ::testing::Values(
        PatternCase{"*.*", "README", true}, PatternCase{"*.*", "README.TXT", true},
        PatternCase{"*.*", ".", true}, PatternCase{"*.*", "..", true},
        PatternCase{"*", "README.TXT", true}, PatternCase{"*", "README", true},
        PatternCase{"*.txt", "README.TXT", true}, PatternCase{"*.TXT", "README", false},
        PatternCase{"*.", "README", true}, PatternCase{"*.", "README.TXT", false},
        PatternCase{"READ*", "README.DOC", true}, PatternCase{"R*ME.TXT", "RXXXX.TXT", true},
        PatternCase{"A?.TXT", "A.TXT", true}, PatternCase{"A?.TXT", "ABC.TXT", false},
        PatternCase{"?.TXT", "AB.TXT", false}, PatternCase{"*.T?", "A.T", true},
        PatternCase{"README", "README.TXT", false}, PatternCase{"readme.txt", "README.TXT", true},
        PatternCase{"*.*", "LONGFI~1.TXT", true}));

struct DeviceCase {
  const char* path;
  bool is_device;
  DeviceName device;
};

class DeviceNames : public ::testing::TestWithParam<DeviceCase> {};

// A device is found in the last path part after '\', '/' or a drive prefix, with any extension or
// a bare trailing dot. LPT3, PRNX, NUL used as a directory, and "/tmp/prn", which starts with '/',
// are not devices.
TEST_P(DeviceNames, AreFoundInAnyDirectoryWithAnyExtension) {
  // device is read only when a device is expected, so the con given for the false cases is never
  // compared.
  DeviceName device = DeviceName::con;
  EXPECT_EQ(parse_device_name(GetParam().path, device), GetParam().is_device) << GetParam().path;
  if (GetParam().is_device) {
    EXPECT_EQ(device, GetParam().device) << GetParam().path;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceNames,
                         ::testing::Values(DeviceCase{"PRN", true, DeviceName::prn},
                                           DeviceCase{"lpt1.txt", true, DeviceName::lpt1},
                                           DeviceCase{"C:\\X\\NUL", true, DeviceName::nul},
                                           DeviceCase{"d:lpt2", true, DeviceName::lpt2},
                                           DeviceCase{"sub/com4.", true, DeviceName::com4},
                                           DeviceCase{"Aux.dat", true, DeviceName::aux},
                                           DeviceCase{"con", true, DeviceName::con},
                                           DeviceCase{"COM1", true, DeviceName::com1},
                                           DeviceCase{"LPT3", false, DeviceName::con},
                                           DeviceCase{"PRNX", false, DeviceName::con},
                                           DeviceCase{"NUL\\FILE", false, DeviceName::con},
                                           DeviceCase{"/tmp/prn", false, DeviceName::con},
                                           DeviceCase{"", false, DeviceName::con}));

}  // namespace
}  // namespace lorvane::platform
