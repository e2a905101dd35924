/*
 * Tests that count_pages_by_mode, which counts pages for all four print modes in one read of a
 * file, agrees with a separate counting job per mode run through run_job. Each case writes its
 * text to T.TXT on drive C of one shared test machine and sets the header, smart mode and tab
 * rule, with a right margin of 60, before comparing the four counts. A path to a file that is not
 * there must give an empty result, and no DOS handle may stay open afterwards.
 */
#include <gtest/gtest.h>

#include <string>

#include "browser/browser_fixture.h"
#include "print/inspection.h"
#include "print/job.h"

namespace lorvane::print {
namespace {

// The pages a counting job gives in `mode`, as the page preview counts them.
std::uint64_t job_pages(platform::TestMachine& machine, SettingsRecord settings,
                        const PrintItem& item, std::uint8_t mode) {
  // settings arrives by value, so setting the mode here leaves the caller's record unchanged for
  // the next mode.
  settings.print_mode = mode;
  const QueueDefaults choices;
  QuietFormat quiet;
  ListedItems items({item});
  // The job writes to no output target, so only the page count of its result is used.
  return run_job({settings, OutputTarget::none(), false}, {machine.dos(), machine, choices}, items,
                 quiet)
      .pages;
}

// Counting the four modes in one read of the file gives what four counting jobs give, whatever
// the text, the settings and the block boundaries (texts past one 256 KiB read).
TEST(CountPagesByMode, GivesWhatACountingJobGivesInEachMode) {
  // There are 4000 lines: every seventh is 130 characters, the rest 40 to 89. A blank-line run
  // follows every fifth line and a form feed every 97th, which gives about 320,000 bytes.
  std::string paragraphs;
  for (int i = 0; i < 4000; ++i) {
    paragraphs += std::string(i % 7 == 0 ? 130 : 40 + i % 50, 'a' + i % 26) + " word\n";
    if (i % 5 == 0) paragraphs += "\n\n\n";
    if (i % 97 == 0) paragraphs += "\f";
  }
  std::string wide;
  // 30000 copies of a 14-byte line with multibyte UTF-8 sequences and a tab, 420,000 bytes in all.
  for (int i = 0; i < 30000; ++i) wide += "caf\xC3\xA9\t\xE4\xB8\xAD col\n";
  struct Case {
    std::string name;
    std::string text;
    std::uint8_t header_off;
    std::uint8_t smart;
    TabRule tabs;
  };
  const Case cases[] = {
      {"empty", "", 0, 1, TabRule::classic},
      {"feeds", "\f\f\fa\f\n\n\f", 1, 1, TabRule::classic},
      {"paragraphs", paragraphs, 0, 1, TabRule::classic},
      {"paragraphs, word wrap", paragraphs, 1, 0, TabRule::standard},
      {"wide characters and tabs", wide, 1, 1, TabRule::standard},
  };
  platform::TestMachine machine(browser::machine_options());
  const QueueDefaults choices;
  for (const Case& c : cases) {
    // Every case overwrites the same file, so the counts below read only the current case's text.
    machine.write_file('C', "T.TXT", c.text);
    SettingsRecord settings = SettingsRecord::defaults();
    settings.header_off = c.header_off;
    settings.smart_mode = c.smart;
    settings.right_margin = 60;
    PrintItem item;
    item.path = machine.drive_root('C') + "/T.TXT";
    item.name = "T.TXT";
    item.tabs = c.tabs;
    const auto counted = count_pages_by_mode({machine.dos(), machine, choices}, settings, item);
    // An empty result means the file could not be counted; ASSERT stops here rather than
    // dereferencing it below.
    ASSERT_TRUE(counted) << c.name;
    for (std::uint8_t mode = 0; mode < 4; ++mode) {
      EXPECT_EQ((*counted)[mode], job_pages(machine, settings, item, mode))
          << c.name << " mode " << int(mode);
    }
  }
  PrintItem missing;
  missing.path = machine.drive_root('C') + "/NONE.TXT";
  EXPECT_FALSE(
      count_pages_by_mode({machine.dos(), machine, choices}, SettingsRecord::defaults(), missing));
  // Neither the failed open nor the earlier counts may leave a DOS handle open.
  EXPECT_EQ(machine.dos().open_handle_count(), 0u);
}

}  // namespace
}  // namespace lorvane::print
