/*
 * Checks the box show_config_failure draws on the kit's screen: its frame, its fixed lines, the
 * path on row 14 and its wait for a key. Each test either lets that wait run out of scripted input
 * to inspect the box, or scripts Enter first and compares the restored screen.
 */
#include "shell/config_failure.h"

#include "ui/kit_fixture.h"
#include "ui/screen.h"

namespace lorvane::shell {
namespace {

class ConfigFailureBox : public ui::KitTest {
 protected:
  void SetUp() override { config::build_config_path(config, machine, 0xB800); }
  // The pattern, the snapshot and the cursor come first, and Enter is queued before the call, so
  // the wait returns and the restored cells and cursor can be compared.
  void show() {
    fill_screen_with_pattern();
    before_ = machine.video().cells();
    kit.screen.cursor_row = 3;
    kit.screen.cursor_col = 7;
    machine.press("Enter");
    show_config_failure(config, kit);
  }
  std::array<platform::Cell, 2000> before_{};
  config::ConfigFile config;
};

TEST_F(ConfigFailureBox, TellsThePathAndWaitsForAKey) {
  ASSERT_LE(config.config_path.size(), 64u);
  // Look at the box while it waits: run it until the script is used up.
  fill_screen_with_pattern();
  // With no key scripted, the wait throws InputExhausted and leaves the box on the screen.
  EXPECT_THROW(show_config_failure(config, kit), platform::InputExhausted);
  EXPECT_EQ(machine.ch(7, 7), 0xC9);
  EXPECT_EQ(machine.ch(18, 73), 0xBC);
  EXPECT_EQ(machine.attr(7, 7), settings.attr_highlight);
  EXPECT_EQ(machine.text(8, 9, 54), "Your SET LORVDATA=  statement is not set up correctly!");
  EXPECT_EQ(machine.attr(8, 9), settings.attr_normal);
  EXPECT_EQ(machine.text(10, 9, 22), "for easy instructions.");
  EXPECT_EQ(machine.text(11, 9, 38), "Else your disk may be write-protected!");
  EXPECT_EQ(machine.text(13, 9, 42), "Lorvane could not find the following path.");
  EXPECT_EQ(machine.text(14, 9, static_cast<int>(config.config_path.size())),
            config.config_path);  // the file itself, not only its directory
  EXPECT_EQ(machine.text(17, 9, 12), "Press a key.");
  EXPECT_EQ(machine.text(12, 9, 10), std::string(10, ' '));
}

TEST_F(ConfigFailureBox, KeyClosesTheBoxAndTheScreenComesBack) {
  show();
  EXPECT_EQ(machine.video().cells(), before_);
  EXPECT_EQ(kit.screen.cursor_row, 3);
  EXPECT_EQ(kit.screen.cursor_col, 7);
  EXPECT_TRUE(machine.script_empty());
}

TEST_F(ConfigFailureBox, LongOrOddPathStaysInsideTheBoxAsPlainCells) {
  // Row 14 has 64 cells, columns 9 to 72. This longer path starts with "..." and ends at column
  // 72, with control bytes written as plain cells.
  config.config_path = "/" + std::string(90, 'd') + "/\x01x\r/lorv6.cfg";
  EXPECT_THROW(show_config_failure(config, kit), platform::InputExhausted);
  EXPECT_EQ(machine.text(14, 9, 3), "...");
  EXPECT_EQ(machine.text(14, 59, 14), "/\x01x\r/lorv6.cfg");
  EXPECT_EQ(machine.ch(14, 73), 0xBA);
  // Row 15 stays blank because the path is cut, not wrapped.
  EXPECT_EQ(machine.text(15, 9, 5), std::string(5, ' '));
}

}  // namespace
}  // namespace lorvane::shell
