// The viewer on text in today's encodings, finding text, very long lines and files that change
// while they are shown.

#include <filesystem>
#include <string>
#include <vector>

#include "print/box_chars.h"
#include "text/text_encoding.h"
#include "viewer/text_search.h"
#include "viewer/viewer_fixture.h"

namespace lorvane::viewer {
namespace {

using platform::right_half;
using print::TextEncoding;

// One encoding case: contents are viewed with chosen set, row0 is what row 0 must read, and shown
// is the five-cell name on row 24 from column 14.
struct ShownCase {
  const char* what;
  std::string contents;
  TextEncoding chosen;
  std::string row0;   // as the test machine reads it: cp437 bytes, other characters in UTF-8
  const char* shown;  // the encoding on the key bar
};

TEST(ViewerText, EachCharacterShowsAsItselfInTheFilesEncoding) {
  // Automatic reads valid UTF-8 as UTF-8 and anything else as code page 437. Characters that code
  // page 437 has are shown as its bytes, others as themselves, and marks take no cell. Each
  // invalid byte shows one U+FFFD, and so does a decoded 0x80 to 0x9F control.
  const ShownCase cases[] = {
      // Characters code page 437 has show as its bytes, exactly as a code page 437 file would.
      {"French", "caf\u00e9 cr\u00e8me\n", TextEncoding::automatic, "caf\x82 cr\x8Ame", "UTF-8"},
      {"German", "Gr\u00fc\u00dfe\n", TextEncoding::automatic,
       "Gr\x81\xE1"
       "e",
       "UTF-8"},
      {"box drawing", "\u250c\u2500\u2510\n", TextEncoding::automatic, "\xDA\xC4\xBF", "UTF-8"},
      {"Greek", "\u03bb\u03cc\u03b3\u03bf\u03c2\n", TextEncoding::automatic,
       "\u03bb\u03cc\u03b3\u03bf\u03c2", "UTF-8"},
      {"Cyrillic", "\u041f\u0440\u0438\u0432\u0435\u0442\n", TextEncoding::automatic,
       "\u041f\u0440\u0438\u0432\u0435\u0442", "UTF-8"},
      {"combining mark takes no cell", "e\u0301x\n", TextEncoding::automatic, "ex", "UTF-8"},
      {"Indic marks take no cell", "\u0D15\u0D4D\u0D15\u0D3E|\n", TextEncoding::utf8,
       "\u0D15\u0D15|", "UTF-8"},
      {"invalid bytes",
       "a\xFF\xC3"
       "b\xE2\x82\n",
       TextEncoding::utf8,
       "a\ufffd\ufffd"
       "b\ufffd\ufffd",
       "UTF-8"},
      {"controls 0x80-0x9F",
       "a\xC2\x85"
       "b\n",
       TextEncoding::utf8,
       "a\ufffd"
       "b",
       "UTF-8"},
      {"Latin-1", "caf\xE9 \x80 \xFE\n", TextEncoding::latin1, "caf\x82 \u20ac \u00fe", "Lat-1"},
      {"not UTF-8 is code page 437", "caf\xE9\n", TextEncoding::automatic, "caf\xE9", "CP437"},
      {"UTF-8 chosen as code page 437", "caf\u00e9\n", TextEncoding::cp437, "caf\xC3\xA9", "CP437"},
  };
  for (const ShownCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewerRig rig;
    rig.choose_encoding(c.chosen);
    rig.view(c.contents);
    EXPECT_EQ(rig.row_text(0), c.row0) << rig.machine.screen_dump();
    EXPECT_EQ(rig.machine.text(24, 14, 5), c.shown);
    // With code page 437 chosen, no cell may have a nonzero character value, so every cell is
    // drawn from bytes.
    if (c.chosen == TextEncoding::cp437) {
      for (const platform::Cell& cell : rig.machine.video().cells()) {
        EXPECT_EQ(cell.character, 0u) << "code page 437 is shown byte for byte";
      }
    }
    rig.leave();
  }
}

TEST_F(ViewerTest, WideCharactersTakeTwoCellsAndColumnsCountCells) {
  // Row 0 holds two wide characters and |. Row 1 holds an emoji, a tab and x. Row 2 holds 79 a,
  // then a wide character that does not fit in column 79, then b.
  view("\u4e2d\u6587|\n\U0001F600\tx\n" + std::string(79, 'a') + "\u4e2d" + "b\n");
  const platform::Video& video = machine.video();
  EXPECT_EQ(video.at(0, 0).character, U'\u4e2d');
  EXPECT_EQ(video.at(0, 1).character, right_half);
  EXPECT_EQ(video.at(0, 2).character, U'\u6587');
  EXPECT_EQ(video.at(0, 3).character, right_half);
  EXPECT_EQ(video.at(0, 4).ch, '|');
  // The emoji takes columns 0 and 1, so the tab fills columns 2 to 7 and x lands in column 8.
  EXPECT_EQ(row_text(1), "\U0001F600      x") << "the tab counts the emoji as two columns";
  // Split by the right edge: a stand-in there, the line going on after it.
  EXPECT_EQ(video.at(2, 79).ch, 0x10);
  EXPECT_EQ(video.at(2, 79).character, 0u);
  // The line continues on row 3, where b sits in column 1.
  EXPECT_EQ(row_text(3), " b");
  leave();
}

TEST_F(ViewerTest, EncodingKeyCyclesAndIsKeptForThatFile) {
  // Both files hold the same UTF-8 text. TEXT.TXT, OTHER.TXT and TEXT.TXT again are viewed in
  // turn, each ended by an Esc.
  for (const char* name : {"TEXT.TXT", "OTHER.TXT"}) machine.write_file('C', name, "caf\u00e9\n");
  machine.start([this] {
    for (const char* name : {"TEXT.TXT", "OTHER.TXT", "TEXT.TXT"}) view_file(p, name);
  });
  machine.settle();
  // From automatic, E steps through UTF-8, CP437 and Latin-1 and back to automatic; automatic and
  // UTF-8 both show UTF-8 on the bar.
  const std::pair<const char*, std::string> steps[] = {
      {"UTF-8", "caf\x82"},          // UTF-8 chosen
      {"CP437", "caf\xC3\xA9"},      // code page 437
      {"Lat-1", "caf\u00c3\u00a9"},  // Latin-1: two characters
      {"UTF-8", "caf\x82"},          // automatic again
  };
  EXPECT_EQ(machine.text(24, 14, 5), "UTF-8");
  for (const auto& [shown, row] : steps) {
    press("E");
    EXPECT_EQ(machine.text(24, 14, 5), shown);
    EXPECT_EQ(row_text(0), row);
  }
  // The full cycle ends on automatic, which leaves no entry in file_encodings.
  EXPECT_TRUE(p.text_settings.file_encodings.empty()) << "automatic is no choice kept";
  // Two more presses choose CP437 for TEXT.TXT before it is left.
  press("E");
  press("E");
  // The choice is the file's: another file opens automatic, this one again as chosen.
  press("Esc");
  EXPECT_EQ(machine.text(24, 14, 5), "UTF-8");
  EXPECT_EQ(row_text(0), "caf\x82");
  press("Esc");
  EXPECT_EQ(machine.text(24, 14, 5), "CP437");
  EXPECT_EQ(row_text(0), "caf\xC3\xA9");
  leave();
  // Only the TEXT.TXT choice is stored: one entry, CP437.
  ASSERT_EQ(p.text_settings.file_encodings.size(), 1u);
  EXPECT_EQ(p.text_settings.file_encodings[0].second, TextEncoding::cp437);
}

TEST_F(ViewerTest, TranslationActsOnBoxCharactersWhateverTheirEncoding) {
  view("\u2500\u2502\u4e2d\n");
  press("F2");
  const auto& box = p.settings.user_box_chars;
  // U+2500 and U+2502 go through the same table entries as the bytes 0xC4 and 0xB3. A character
  // that code page 437 lacks goes through the entry for 0xFF and loses its character value.
  EXPECT_EQ(machine.ch(0, 0), printer::translate_box_char(box, 0xC4));
  EXPECT_EQ(machine.ch(0, 1), printer::translate_box_char(box, 0xB3));
  EXPECT_EQ(machine.ch(0, 2), printer::translate_box_char(box, 0xFF));
  EXPECT_EQ(machine.video().at(0, 2).character, 0u);
  leave();
}

// --- Find ---

struct FindCase {
  const char* what;
  std::string contents;
  TextEncoding chosen;
  const char* typed;  // code page 437, as the keyboard gives it
  std::string top;    // row 0 after the find
  int column;         // where the highlight starts
  int length;         // cells highlighted
};

TEST(ViewerFind, FoundLineComesToTheTopWithTheTextHighlighted) {
  const std::string latin1_lines = numbered_lines(40) + "un caf\xE9 noir\n" + numbered_lines(30);
  const FindCase cases[] = {
      {"ASCII", numbered_lines(60), TextEncoding::automatic, "ne 42", "line 42", 2, 5},
      {"either case", numbered_lines(60), TextEncoding::automatic, "LINE 42", "line 42", 0, 7},
      {"UTF-8", numbered_lines(40) + "un caf\u00e9 noir\n" + numbered_lines(30),
       TextEncoding::automatic, "CAF\x82", "un caf\x82 noir", 3, 4},
      {"Latin-1", latin1_lines, TextEncoding::latin1, "caf\x82", "un caf\x82 noir", 3, 4},
      {"code page 437", latin1_lines, TextEncoding::automatic, "caf\xE9", "un caf\xE9 noir", 3, 4},
  };
  for (const FindCase& c : cases) {
    SCOPED_TRACE(c.what);
    ViewerRig rig;
    rig.choose_encoding(c.chosen);
    rig.view(c.contents);
    rig.press("/");
    rig.machine.type(c.typed);
    rig.press("Enter");
    EXPECT_EQ(rig.row_text(0), c.top) << rig.machine.screen_dump();
    const std::uint8_t normal = rig.p.settings.attr_normal;
    const std::uint8_t highlight = rig.p.settings.attr_highlight;
    // The cell before the match, if there is one, and the cell just after it must both keep
    // attr_normal.
    if (c.column > 0) {
      EXPECT_EQ(rig.machine.attr(0, c.column - 1), normal);
    }
    for (int col = c.column; col < c.column + c.length; ++col) {
      EXPECT_EQ(rig.machine.attr(0, col), highlight) << "column " << col;
    }
    EXPECT_EQ(rig.machine.attr(0, c.column + c.length), normal);
    rig.leave();
  }
}

TEST_F(ViewerTest, FindNextNotFoundAndEsc) {
  std::string text;
  for (int i = 1; i <= 100; ++i)
    text += line_label(i) + (i % 20 == 0 && i < 100 ? " mark\n" : "\n");
  view(text);
  // F7 opens the same find prompt as /.
  press("F7");
  machine.type("mark");
  press("Enter");
  EXPECT_EQ(row_text(0), "line 20 mark");
  press("N");
  EXPECT_EQ(row_text(0), "line 40 mark");
  press("N");
  press("N");
  EXPECT_EQ(row_text(0), "line 80 mark");
  press("N");
  EXPECT_NE(machine.screen_dump().find("Text not found."), std::string::npos)
      << machine.screen_dump();
  EXPECT_EQ(machine.beeps().back(), platform::BeepKind::warning);
  press("Space");
  EXPECT_EQ(machine.screen_dump().find("Text not found."), std::string::npos);
  EXPECT_EQ(row_text(0), "line 80 mark");
  // Esc in the prompt: nothing moves.
  press("Home");
  press("/");
  machine.type("line 5");
  press("Esc");
  EXPECT_EQ(page(), page_of(1, 24));
  leave();
}

TEST_F(ViewerTest, FindsTextAcrossTheBoundaryOfTwoReads) {
  // The reads are of a megabyte: the text straddles the first one's end.
  std::string text(2 << 20, 'x');
  for (std::size_t i = 79; i < text.size(); i += 80) text[i] = '\n';
  text.replace((1 << 20) - 3, 6, "needle");
  text += "\n";
  view(text);
  press("/");
  machine.type("needle");
  press("Enter");
  // Column 0 keeping attr_normal shows that the found line is drawn from its own start, not from
  // the match.
  EXPECT_EQ(machine.attr(0, 0), p.settings.attr_normal);
  EXPECT_NE(row_text(0).find("needle"), std::string::npos) << row_text(0);
  leave();
}

// A terabyte of zero bytes after `head`, made sparse: no scan over it can finish.
void make_huge_file(platform::TestMachine& machine, const std::string& head,
                    std::uint64_t size = 1ull << 40) {
  // Same as the file viewer tests' helper, with the final size as a parameter.
  machine.write_file('C', "HUGE.TXT", head);
  std::filesystem::resize_file(machine.drive_root('C') + "/HUGE.TXT", size);
}

TEST_F(ViewerTest, EscAbandonsALongFindAndTheViewerStays) {
  make_huge_file(machine, numbered_lines(30, "\n"));
  start("HUGE.TXT");
  // The find prompt, the text "absent" and Enter are queued, then Esc. The Esc must end the search
  // through the terabyte without ending the viewer: stopped stays false and the first page stays
  // shown.
  machine.type_ahead(*platform::key_from_name("/"));
  for (const char c : std::string("absent")) machine.type_ahead(static_cast<platform::KeyCode>(c));
  machine.type_ahead(platform::key::enter);
  machine.type_ahead(platform::key::escape);
  machine.mouse_move(24, 0);
  machine.settle();
  ASSERT_FALSE(machine.program_finished());
  EXPECT_FALSE(p.viewer.stopped);
  EXPECT_EQ(page(), page_of(1, 24));
  leave();
}

// --- Long lines and changing files ---

TEST_F(ViewerTest, PagingPastAHugeLineReadsLittleAndReachesWhatFollows) {
  // Five gigabytes of one line between a head and a tail, made sparse.
  constexpr std::uint64_t huge = 5ull << 30;
  make_huge_file(machine, "head\n", huge);
  {
    // Appending in "ab" mode adds a line end after the zeros, so they form one line between head
    // and tail.
    std::FILE* file = std::fopen((machine.drive_root('C') + "/HUGE.TXT").c_str(), "ab");
    ASSERT_NE(file, nullptr);
    std::fputs("\ntail\n", file);
    std::fclose(file);
  }
  p.settings.filter_on = 1;  // the zero bytes show nothing
  start("HUGE.TXT");
  EXPECT_EQ(row_text(0), "head");
  const std::uint64_t before = p.viewer.bytes_read;
  press("PgDn");
  EXPECT_FALSE(p.viewer.stopped);
  // page_top past byte 5 shows PgDn went beyond "head\n" into the huge line. Under 8 MiB read
  // shows that line was not read through.
  EXPECT_GT(p.viewer.page_top, 5u);
  EXPECT_LT(p.viewer.bytes_read - before, 8u << 20) << "the line is not read through";
  press("End");
  // tail is followed only by the empty last line, so End puts it on row 22.
  EXPECT_EQ(row_text(22), "tail") << machine.screen_dump();
  press("Up");
  press("PgUp");
  press("Down");
  EXPECT_FALSE(p.viewer.stopped);
  EXPECT_LT(p.viewer.bytes_read - before, 32u << 20);
  press("Home");
  EXPECT_EQ(row_text(0), "head");
  leave();
}

TEST_F(ViewerTest, FileThatGrowsOrShrinksShowsWhatItHoldsNow) {
  view(numbered_lines(10));
  machine.write_file('C', "TEXT.TXT", numbered_lines(50));
  press("Down");
  EXPECT_EQ(page(), page_of(2, 25)) << "the growth appears on scrolling down";
  press("PgDn");
  EXPECT_EQ(page(), page_of(26, 49));
  machine.write_file('C', "TEXT.TXT", numbered_lines(20));
  press("Down");
  EXPECT_EQ(page(), page_of(1, 20));
  machine.write_file('C', "TEXT.TXT", "");
  press("Up");
  EXPECT_EQ(row_text(0), "");
  machine.write_file('C', "TEXT.TXT", numbered_lines(3));
  press("Down");
  EXPECT_EQ(page(), page_of(1, 3));
  leave();
}

// --- The search itself ---

TEST(TextSearch, FindsTheFirstMatchInEitherCaseOfASCIILetters) {
  // Each case gives the block searched, the text to find, and the offset of the first match, or
  // none.
  const struct {
    std::string block;
    std::string text;
    std::optional<std::size_t> at;
  } cases[] = {
      {"the quick brown fox", "QUICK", 4},
      {"the quick brown fox", "fox", 16},
      {"fox", "fox", 0},
      {"fo", "fox", std::nullopt},
      {"a_b_c a-b-c", "A-B", 6},
      {"\xC3\xA9t\xC3\xA9 \xC3\x89T\xC3\x89", "\xC3\x89T", 6},  // no folding beyond ASCII
      {"xxxxzq", "ZQ", 4},
      {"1234512346", "2346", 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block + " / " + c.text);
    std::vector<std::uint8_t> block(c.block.begin(), c.block.end());
    EXPECT_EQ(TextSearch(c.text).find(block), c.at);
  }
}

TEST(TextSearch, TypedTextIsEncodedAsTheFileHoldsIt) {
  // Typed code page 437 text becomes the bytes the file's encoding uses: unchanged for CP437,
  // multi-byte forms for UTF-8, and single bytes for Latin-1. 0xC4 has no Latin-1 form, so no
  // bytes are returned.
  const struct {
    TextEncoding encoding;
    std::string typed;
    std::optional<std::string> bytes;
  } cases[] = {
      {TextEncoding::cp437, "caf\x82\xC4", "caf\x82\xC4"},
      {TextEncoding::utf8, "caf\x82\xC4", "caf\xC3\xA9\xE2\x94\x80"},
      {TextEncoding::latin1, "caf\x82", "caf\xE9"},
      {TextEncoding::latin1, "\xC4", std::nullopt},  // no box drawing in Latin-1
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encode_search_text(c.typed, c.encoding), c.bytes) << c.typed;
  }
}

}  // namespace
}  // namespace lorvane::viewer
