/*
 * Tests the printer output device: stepping through Lpt1, Lpt2 and a named device, typing that
 * device's name, and redirecting a print into a file on C: instead of the printer. Each test
 * starts on a file screen listing A.TXT at slot (5, 1) and B.TXT at slot (6, 1). Keys are typed
 * into the test machine before the call that reads them, so each call runs to its end on the
 * test's thread.
 */
#include "printmenu/output_device.h"
#include "printmenu/print_screens.h"

#include <gtest/gtest.h>

#include "printmenu/print_fixture.h"
#include "shell/program.h"

namespace lorvane::printmenu {
namespace {

class OutputDeviceTest : public print::PrintTest {
 protected:
  void SetUp() override { show_files({{"A.TXT", "A\n"}, {"B.TXT", "B\n"}}); }
};

TEST_F(OutputDeviceTest, TheDeviceCycle) {
  SettingsRecord& s = p.settings;
  // Indexed by device_choice: reselect_device keeps the choice and sets device_name_ptr to the
  // matching code.
  const std::uint16_t codes[] = {device_ptr_lpt1, device_ptr_lpt2, device_ptr_named};
  for (std::uint8_t choice = 0; choice < 3; ++choice) {
    s.device_choice = choice;
    s.device_name_ptr = 0;
    reselect_device(p);
    EXPECT_EQ(s.device_choice, choice);
    EXPECT_EQ(s.device_name_ptr, codes[choice]);
  }
  // From choice 0, select_next_device steps Lpt1, Lpt2, the named device ("prn" here), and then
  // wraps back to Lpt1.
  s.device_choice = 0;
  select_next_device(p);
  EXPECT_EQ(device_text(s), "Lpt2");
  select_next_device(p);
  EXPECT_EQ(device_text(s), "prn");
  select_next_device(p);
  EXPECT_EQ(device_text(s), "Lpt1");
  EXPECT_EQ(open_handles(), 0u);
}

TEST_F(OutputDeviceTest, EnteringTheDeviceName) {
  // Esc abandons "COM1", so the stored name stays "prn".
  machine.type("COM1\x1B");
  enter_device_name(p);
  EXPECT_EQ(device_name_text(p.settings), "prn");
  machine.type("out.prn\r");
  enter_device_name(p);
  EXPECT_EQ(device_name_text(p.settings), "out.prn");
  // The text starts two bytes into device_name, so index 2 + 7 is the byte right after the seven
  // letters of "out.prn". It must be a terminating zero.
  EXPECT_EQ(p.settings.device_name[2 + 7], 0);
  // Entering a name leaves the device choice alone.
  EXPECT_EQ(p.settings.device_choice, 0);
}

TEST_F(OutputDeviceTest, RedirectWithoutCodesHasNoClosingFeedOrReturn) {
  set_code(p.settings.code_init, "\x1B@");
  tag(5, 1);
  tag(6, 1);
  machine.type("OUT.TXT\r");
  redirect_to_file(p);
  // Both tagged files go out in list order, and each LF becomes CR LF. With the default redirect
  // settings neither the init code nor a closing return or form feed reaches the file.
  EXPECT_EQ(machine.read_file('C', "OUT.TXT"), "A\r\nB\r\n");
  EXPECT_FALSE(tagged(5, 1));
  EXPECT_FALSE(tagged(6, 1));
  EXPECT_EQ(printed(), "");
  EXPECT_TRUE(p.run.rescan_request);
  EXPECT_EQ(open_handles(), 0u);
  // The next print is no redirect: its file ends with a return and a form feed.
  tag(5, 1);
  run_print(p);
  EXPECT_NE(printed().find("A\r\n\r\f"), std::string::npos) << printed();
}

TEST_F(OutputDeviceTest, RedirectWithCodes) {
  // A zero here turns the codes on for a redirect. The file then starts with the init code and
  // ends with a form feed and the end code, with no extra return.
  p.settings.redirect_codes_off = 0;
  set_code(p.settings.code_init, "\x1B@");
  set_code(p.settings.code_end,
           "\x1B"
           "E");
  p.settings.single_sheet = 1;  // no pauses while writing a file
  tag(6, 1);
  machine.type("OUT.TXT\r");
  redirect_to_file(p);
  EXPECT_EQ(machine.read_file('C', "OUT.TXT"),
            "\x1B@B\r\n\f\x1B"
            "E");
  EXPECT_EQ(p.settings.single_sheet, 1);
}

struct TargetCase {
  const char* name;
  const char* keys;
  bool tag_a;
  std::string target_after;
  std::string a_after;
};

class RedirectTargetTest : public OutputDeviceTest,
                           public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RedirectTargetTest, AnExistingTarget) {
  const TargetCase& c = GetParam();
  machine.write_file('C', "OLD.TXT", "old");
  rebuild();  // A.TXT (5, 1), B.TXT (6, 1), OLD.TXT (7, 1)
  if (c.tag_a) tag(5, 1);
  // With nothing tagged, the file under the cursor (B.TXT) is the one written.
  put_cursor(6, 1);
  machine.type(c.keys);
  redirect_to_file(p);
  EXPECT_EQ(machine.read_file('C', "OLD.TXT"), c.target_after);
  EXPECT_EQ(machine.read_file('C', "A.TXT"), c.a_after);
  EXPECT_EQ(open_handles(), 0u);
}

// Answering N or pressing Esc keeps "old". Y replaces it with B's text with CR LF line ends.
INSTANTIATE_TEST_SUITE_P(
    Answers, RedirectTargetTest,
    ::testing::Values(TargetCase{"answered N", "old.txt\rn", false, "old", "A\n"},
                      TargetCase{"answered Y", "old.txt\rY", false, "B\r\n", "A\n"},
                      TargetCase{"Esc at the name", "old\x1B", false, "old", "A\n"},
                      // The file about to be printed is never emptied.
                      TargetCase{"a tagged file", "a.txt\r", true, "old", "A\n"}));

// Naming the cursor's own file as the target writes nothing and beeps a warning.
TEST_F(OutputDeviceTest, ARedirectIntoAFileToBePrintedIsRefused) {
  put_cursor(6, 1);
  machine.type("b.txt\r");
  redirect_to_file(p);
  EXPECT_EQ(machine.read_file('C', "B.TXT"), "B\n");
  EXPECT_TRUE(warned());
}

// The directory does not exist, so creating the file fails. The program warns, keeps the tag and
// leaves no handle open.
TEST_F(OutputDeviceTest, ARedirectFileThatCannotBeMadeIsReported) {
  tag(5, 1);
  machine.type("NODIR\\OUT.TXT\r");
  redirect_to_file(p);
  EXPECT_TRUE(warned());
  EXPECT_TRUE(tagged(5, 1));
  EXPECT_EQ(open_handles(), 0u);
}

}  // namespace
}  // namespace lorvane::printmenu
