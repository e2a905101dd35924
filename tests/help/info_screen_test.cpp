/*
 * Tests the information screen on a simulated machine. Both screen tests first run the same steps
 * in the same order: video detection, adapter detection, mouse reset, then the config path. This
 * fills the program object that show_info reads. The tests then check the text it draws or the
 * values it leaves. A third test checks adapter names and the colour attributes set for a VGA.
 */
#include "help/info_screen.h"

#include <gtest/gtest.h>

#include "platform/test_machine/test_machine.h"
#include "shell/program.h"
#include "ui/mouse.h"
#include "ui/screen.h"

namespace lorvane::help {
namespace {

using platform::TestMachine;
using platform::TestMachineOptions;

TEST(InfoScreen, ColourVgaWithMouse) {
  TestMachine machine;
  Program program(machine);
  ui::detect_video(program.kit);
  detect_adapter(program.kit, program.info);
  ui::mouse_reset(program.kit);
  config::build_config_path(program.config, machine, program.kit.screen.video_segment);
  EXPECT_EQ(program.info.adapter_code, adapter::vga);
  EXPECT_EQ(program.settings.adapter_digit, '7');
  EXPECT_FALSE(machine.video().blink()) << "bit 7 selects bright backgrounds on a VGA";

  // show_info runs through machine.start so the test can read the drawn box while the screen still
  // waits for a key.
  machine.start([&] { show_info(program); });
  EXPECT_EQ(machine.text(8, 9, 7), "I N F O");
  EXPECT_EQ(machine.text(10, 9, 6), "MOUSE:");
  EXPECT_EQ(machine.text(10, 17, 3), "yes");
  EXPECT_EQ(machine.text(10, 24, 12), "DOS VERSION:");
  EXPECT_EQ(machine.text(10, 36, 5), " 6.22");
  EXPECT_EQ(machine.text(10, 49, 11), "VIDEO CARD:");
  EXPECT_EQ(machine.text(10, 61, 3), "VGA");
  EXPECT_EQ(machine.text(11, 61, 5), "Color");
  EXPECT_EQ(machine.text(12, 9, 10), "Your *.CFG");
  const std::string directory = machine.config_directory();
  EXPECT_EQ(machine.text(13, 9, static_cast<int>(directory.size())), directory);
  // The cell right after the directory must be blank, so no leftover characters follow the path.
  EXPECT_EQ(machine.ch(13, 9 + static_cast<int>(directory.size())), ' ');
  EXPECT_EQ(machine.attr(8, 9), program.settings.attr_highlight);
  EXPECT_EQ(machine.ch(7, 7), 0xC9);
  EXPECT_EQ(program.info.vga_colour_score, 2);
  // Esc alone closes the screen; settle lets the program finish before the checks below.
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
  EXPECT_EQ(machine.ch(8, 9), ' ') << "the screen under the box is back";
}

TEST(InfoScreen, MonochromeWithoutMouseShowsMonoMdaNo) {
  TestMachineOptions options;
  options.colour = false;
  options.mouse = false;
  TestMachine machine(options);
  Program program(machine);
  ui::detect_video(program.kit);
  detect_adapter(program.kit, program.info);
  ui::mouse_reset(program.kit);
  config::build_config_path(program.config, machine, program.kit.screen.video_segment);
  EXPECT_EQ(program.info.adapter_code, adapter::mda);
  EXPECT_EQ(program.settings.adapter_digit, '0');
  EXPECT_TRUE(machine.video().blink());
  // Set before the call, since show_info is called here in the test's own thread rather than
  // through machine.start.
  program.info.first_run_showing = true;
  show_info(program);  // does not wait
  EXPECT_EQ(program.info.vga_colour_score, 0);
  // An MDA setup gives a config path containing lorv6m.cfg.
  EXPECT_NE(program.config.config_path.find("lorv6m.cfg"), std::string::npos);
}

TEST(InfoScreen, AdapterAnswersInTheirOrder) {
  EXPECT_STREQ(adapter_name(adapter::hgc_plus), "HGCPlus");
  EXPECT_STREQ(adapter_name(adapter::incolor), "InColor");
  // A code with no known adapter gives the name "UNKNOWN".
  EXPECT_STREQ(adapter_name(0x42), "UNKNOWN");
  SettingsRecord settings = SettingsRecord::defaults();
  // set_vga_colours replaces the default attributes with the fixed values checked below.
  set_vga_colours(settings);
  EXPECT_EQ(settings.attr_normal, 0x70);
  EXPECT_EQ(settings.attr_highlight, 0xB1);
  EXPECT_EQ(settings.attr_mark, 0xE4);
  EXPECT_EQ(settings.attr_cursor, 0x0A);
  EXPECT_EQ(settings.attr_today, 0x7E);
}

}  // namespace
}  // namespace lorvane::help
