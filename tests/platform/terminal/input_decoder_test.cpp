/*
 * Checks decode_input and InputDecoder, which turn raw terminal bytes into InputEvents: BIOS-style
 * keys, mouse presses, releases, moves, wheel notches and pasted characters. decode_input decodes
 * one buffer whole. An InputDecoder is fed read by read, holds an unfinished sequence while
 * waiting() is true, and on expire settles what it holds. The utf8 flag picks UTF-8 or 8-bit
 * input, and an optional HighCharacters table gives the locale's characters for high bytes.
 * Several tests check that splitting the bytes into reads never changes the events.
 */
#include "platform/terminal/input_decoder.h"

#include <gtest/gtest.h>

namespace lorvane::platform {

// Readable events in failure messages.
void PrintTo(const InputEvent& event, std::ostream* out) {
  *out << "{kind " << int(event.kind) << " key 0x" << std::hex << event.key << std::dec
       << " button " << event.button << " row " << event.row << " col " << event.col << "}";
}

namespace {

// These builders rely on InputEvent's field order: kind, key, button, row, col, then wheel
// notches. Fields left out keep their defaults.
InputEvent key(KeyCode code) {
  return {InputKind::key, code};
}
InputEvent press(int button, int row, int col) {
  return {InputKind::press, 0, button, row, col};
}
InputEvent release(int button, int row, int col) {
  return {InputKind::release, 0, button, row, col};
}
InputEvent move(int row, int col, int button = 0) {
  return {InputKind::move, 0, button, row, col};
}
InputEvent wheel(int notches, int row, int col) {
  return {InputKind::wheel, 0, 0, row, col, notches};
}
// The pasted characters of `text`, ASCII and code page 437 bytes.
std::vector<InputEvent> pasted(std::string_view text) {
  std::vector<InputEvent> events;
  for (const char ch : text) {
    const auto byte = static_cast<std::uint8_t>(ch);
    // Bytes below 0x80 go through key_for_char as typed keys do. Higher bytes are taken directly
    // as code page 437 codes with no scan code.
    events.push_back({InputKind::paste, byte < 0x80 ? *key_for_char(ch) : KeyCode{byte}});
  }
  return events;
}
// Joins two event lists, for expectations of a paste followed by keys.
std::vector<InputEvent> operator+(std::vector<InputEvent> first,
                                  const std::vector<InputEvent>& then) {
  first.insert(first.end(), then.begin(), then.end());
  return first;
}

struct Case {
  const char* what;
  std::string bytes;
  std::vector<InputEvent> expected;
  bool utf8 = true;
};

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(decode_input(c.bytes, c.utf8), c.expected) << c.what;
}

// Only CR is Enter; LF comes as Ctrl-J (0x240A). DEL and BS both give Backspace.
TEST(InputDecoder, PlainAndControlCharacters) {
  check({
      {"letter", "a", {key(0x1E61)}},
      {"capital", "V", {key(0x2F56)}},
      {"digit and space", "1 ", {key(0x0231), key(key::space)}},
      {"Enter", "\r", {key(key::enter)}},
      {"Tab", "\t", {key(key::tab)}},
      {"Backspace as DEL and as BS", "\x7f\x08", {key(key::backspace), key(key::backspace)}},
      {"Ctrl-S Ctrl-Q Ctrl-C Ctrl-Z arrive as keys",
       "\x13\x11\x03\x1a",
       {key(0x1F13), key(0x1011), key(0x2E03), key(0x2C1A)}},
      {"Ctrl-J", "\n", {key(0x240A)}},
      {"Ctrl-B", "\x02", {key(0x3002)}},
  });
}

// Esc followed by a character that has an Alt form gives that Alt key, with a zero low byte. At
// the end of the buffer an unfinished "\x1b[" is settled as Alt-[, while "\x1b[1;", which already
// holds parameters, gives nothing. Esc before é, which has no Alt form, stays a separate Esc.
TEST(InputDecoder, EscAloneOrAsAltPrefix) {
  check({
      {"lone Esc", "\x1b", {key(key::escape)}},
      {"Alt-letter", "\x1bx\x1bP", {key(0x2D00), key(0x1900)}},
      {"Alt-digit row",
       "\x1b"
       "1\x1b=",
       {key(0x7800), key(0x8300)}},
      {"Esc Esc is two Esc keys", "\x1b\x1b", {key(key::escape), key(key::escape)}},
      {"Alt-[ and Alt-O are not sequence starts once time is up", "\x1b[", {key(0x1A00)}},
      {"Alt-O", "\x1bO", {key(0x1800)}},
      {"Esc before a character without Alt form", "\x1b\xc3\xa9", {key(key::escape), key(0x82)}},
      {"broken sequence is dropped, not typed", "\x1b[1;", {}},
  });
}

// Arrows come in CSI and SS3 form alike. A second parameter carries the modifier: 5 gives the Ctrl
// code, 3 the Alt code and 2 the Shift code where one exists, while Shift-Up falls back to Up. The
// device answer "?1;2c" and an empty paste give nothing, so only q is left.
TEST(InputDecoder, CursorAndFunctionKeys) {
  check({
      {"arrows in both modes",
       "\x1b[A\x1bOB\x1b[C\x1bOD",
       {key(key::up), key(key::down), key(key::right), key(key::left)}},
      {"Home End",
       "\x1b[H\x1bOF\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {key(key::home), key(key::end), key(key::home), key(key::end), key(key::home),
        key(key::end)}},
      {"PgUp PgDn Ins Del",
       "\x1b[5~\x1b[6~\x1b[2~\x1b[3~",
       {key(key::page_up), key(key::page_down), key(key::insert), key(key::del)}},
      {"F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key(0x3B00), key(0x3C00), key(0x3D00), key(0x3E00)}},
      {"F5-F10", "\x1b[15~\x1b[17~\x1b[21~", {key(0x3F00), key(0x4000), key(key::f10)}},
      {"F11 F12", "\x1b[23~\x1b[24~", {key(0x8500), key(0x8600)}},
      {"console F1 and F5", "\x1b[[A\x1b[[E", {key(key::f1), key(0x3F00)}},
      {"Ctrl-Left Alt-Up Ctrl-PgDn",
       "\x1b[1;5D\x1b[1;3A\x1b[6;5~",
       {key(0x7300), key(0x9800), key(0x7600)}},
      {"Shift-F1 Ctrl-F5 Alt-F10",
       "\x1b[1;2P\x1b[15;5~\x1b[21;3~",
       {key(0x5400), key(0x6200), key(0x7100)}},
      {"Shift-Up is Up", "\x1b[1;2A", {key(key::up)}},
      {"Shift-Tab", "\x1b[Z", {key(0x0F00)}},
      {"keypad Enter and digits", "\x1bOM\x1bOq", {key(key::enter), key(0x0231)}},
      {"answers nobody asked for are skipped", "\x1b[?1;2cq\x1b[200~", {key(0x1071)}},
  });
}

// Strings a terminal may send (answers to queries nobody here made, or worse) give no key, and
// what follows them is read as before.
TEST(InputDecoder, ControlStringsAreSkippedWhole) {
  const InputEvent y = key(0x1579);
  // OSC ends at ST or BEL, while DCS, APC, PM and SOS end only at ST. An Esc inside a string that
  // is not followed by a backslash belongs to the string. With utf8 false, the C1 bytes open and
  // close strings and 0x9B starts a control sequence. Under UTF-8, 0x9C inside a character ends
  // nothing, yet a raw 0x90 still opens a DCS.
  check({
      {"OSC colour answer ended by ST", "\x1b]11;rgb:0000/0000/0000\x1b\\y", {y}},
      {"OSC title ended by BEL", "\x1b]2;q\ry\x07y", {y}},
      {"DCS answer (not Alt-P and its text)", "\x1bP1$r0;1m\x1b\\y", {y}},
      {"APC, PM and SOS", "\x1b_Gi=1;OK\x1b\\\x1b^b\x1b\\\x1bX12\x1b\\y", {y}},
      {"BEL ends only an OSC", "\x1bPq\x07b\x1b\\y", {y}},
      {"an Esc inside is part of the string",
       "\x1b]0;\x1b"
       "B\x1b[A\x07y",
       {y}},
      {"Esc Esc backslash ends it", "\x1bP\x1b\x1b\\y", {y}},
      {"UTF-8 text inside, 0x9C as part of a character",
       "\x1b]2;\xe2\x80\x9c"
       "1\x07y",
       {y}},
      {"a raw C1 DCS on a UTF-8 terminal",
       "\x90"
       "1$r0m\x1b\\y",
       {y}},
      {"the 8-bit forms",
       "\x9d"
       "0;t\x07\x90"
       "1$r\x9c\x9f"
       "G\x9cy\x9b"
       "A",
       {y, key(key::up)},
       false},
      {"a control sequence of any length with intermediates",
       "\x1b[?2004;1$y\x1b[>41;" + std::string(100, '9') + "c\x1b[1 qy",
       {y}},
      {"an introducer alone is still its Alt key", "\x1bP", {key(0x1900)}},
      {"Alt-] alone", "\x1b]", {key(0x1B00)}},
      {"an 8-bit DCS alone is still Meta-Ctrl-P", "\x90", {key(0x1900)}, false},
      {"an Esc alone inside ends the string", "\x1b]0;never ended\x1b", {}},
  });
}

// Sends a megabyte inside an OSC that never ends. Its text is dropped as it is read, so waiting()
// stays false throughout. The first expire does not end the string. The trailing Esc, settled by
// the second expire, ends it without giving a key, and "y" after that is a plain key.
TEST(InputDecoder, AStringThatNeverEndsKeepsNothingAndEscFreesTheKeyboard) {
  InputDecoder decoder(true);
  std::vector<InputEvent> events;
  decoder.feed("\x1b]52;c;", events);
  const std::string chunk(4096, 'Q');
  for (int i = 0; i < 256; ++i) {  // a megabyte
    decoder.feed(chunk, events);
    ASSERT_FALSE(decoder.waiting()) << "nothing kept";
  }
  decoder.expire(events);  // the terminal pauses: the string goes on
  decoder.feed("q\x1b", events);
  EXPECT_TRUE(events.empty());
  decoder.expire(events);  // Esc on its own
  decoder.feed("y", events);
  EXPECT_EQ(events, std::vector<InputEvent>{key(0x1579)});
}

// Pasted text comes as pasted characters, however it is read; no Enter, Esc or other control.
TEST(InputDecoder, BracketedPasteIsTextNeverKeys) {
  // Runs of CR and LF become one blank and are dropped at both ends, and a tab is a blank.
  // Controls and Esc are dropped, but the bytes after an Esc are typed. é becomes 0x82 and € is
  // dropped. A "\x1b[201" that does not complete the end mark is typed without its Esc.
  check({
      {"a newline does not end the line", "\x1b[200~q\ny\x1b[201~", pasted("q y")},
      {"line ends at either end dropped, a run of them one blank",
       "\x1b[200~\r\nC:\\DOCS\r\n\r\n\nnext\r\n\x1b[201~", pasted("C:\\DOCS next")},
      {"a tab is a blank, controls and escape sequences are not typed",
       "\x1b[200~a\tb\x1b\x03\x7f\x1b[2~\x1b[201~", pasted("a b[2~")},
      {"characters above ASCII", "\x1b[200~caf\xc3\xa9\xe2\x82\xac\x1b[201~", pasted("caf\x82")},
      {"keys again after the paste", "\x1b[200~q\x1b[201~y\r",
       pasted("q") + std::vector{key(0x1579), key(key::enter)}},
      {"not the end mark after all", "\x1b[200~x\x1b[201\x1b[20y\x1b[201~", pasted("x[201[20y")},
  });
  // With utf8 false and no HighCharacters table, 0xE9 and 0x81 give nothing, and the lone LF is a
  // line end at the edge, so the paste yields no characters.
  EXPECT_EQ(decode_input("\x1b[200~\xe9\n\x81\x1b[201~", false), pasted(""))
      << "a byte that is no character in the locale is no Meta key either";
}

TEST(InputDecoder, CharactersAboveAscii) {
  check({
      {"UTF-8 with a code page 437 glyph", "\xc3\xa9\xe2\x95\x94", {key(0x0082), key(0x00C9)}},
      {"UTF-8 without one is dropped",
       "\xe2\x82\xac\xe2\x98\xba"
       "a",
       {key(0x1E61)}},
      {"Meta bit under UTF-8: a lone lead byte", "\xe1", {key(0x1E00)}},
      {"Meta bit under UTF-8: lead byte then ASCII",
       "\xe1"
       "b",
       {key(0x1E00), key(0x3062)}},
      {"Meta bit on an 8-bit terminal", "\xf8\xb1", {key(0x2D00), key(0x7800)}, false},
  });
}

// SGR reports give button;column;row counted from 1, so "0;11;6" is button 0 at row 5, column 10,
// with M a press and m a release. Code 2 becomes button 1 and code 1 becomes button 2. Adding 32
// marks motion, and 35 is motion with no button. 64 and 65 are wheel -1 and +1, and 81 (65 plus 16
// for Ctrl) still gives +1. The byte form adds 32 to every value, so 33 is coordinate 1, and its
// release code 35 releases all three buttons.
TEST(InputDecoder, MouseReports) {
  check({
      {"SGR press and release", "\x1b[<0;11;6M\x1b[<0;11;6m", {press(0, 5, 10), release(0, 5, 10)}},
      {"right and middle buttons",
       "\x1b[<2;1;1M\x1b[<1;80;25M",
       {press(1, 0, 0), press(2, 24, 79)}},
      {"drag with the left button", "\x1b[<32;12;6M", {move(5, 11)}},
      {"drag with the right button", "\x1b[<34;12;6M", {move(5, 11, 1)}},
      {"motion with no button", "\x1b[<35;3;3M", {move(2, 2)}},
      {"wheel up and down", "\x1b[<64;5;5M\x1b[<65;3;2M", {wheel(-1, 4, 4), wheel(1, 1, 2)}},
      {"wheel with Ctrl held, in bytes too",
       std::string("\x1b[<81;5;5M\x1b[M") + char(32 + 65) + char(33) + char(33),
       {wheel(1, 4, 4), wheel(1, 0, 0)}},
      {"sideways wheel is ignored", "\x1b[<66;5;5M\x1b[<67;5;5M", {}},
      {"large coordinates", "\x1b[<0;300;100M", {press(0, 99, 299)}},
      {"byte encoding",
       std::string("\x1b[M") + char(32) + char(33 + 10) + char(33 + 5),
       {press(0, 5, 10)}},
      {"byte encoding release names no button",
       std::string("\x1b[M") + char(35) + char(33) + char(33),
       {release(0, 0, 0), release(1, 0, 0), release(2, 0, 0)}},
      {"keys around a report", "a\x1b[<0;1;1Mb", {key(0x1E61), press(0, 0, 0), key(0x3062)}},
  });
}

// A lone Esc keeps waiting() true until its rest arrives or expire settles it as Esc. A mouse
// report and a UTF-8 character split across feeds come out whole once they are complete.
TEST(InputDecoder, SequencesSplitAcrossReadsWaitForTheirRest) {
  InputDecoder decoder(true);
  std::vector<InputEvent> events;
  decoder.feed("\x1b", events);
  EXPECT_TRUE(events.empty());
  EXPECT_TRUE(decoder.waiting());
  decoder.feed("[", events);
  decoder.feed("A", events);
  EXPECT_EQ(events, std::vector<InputEvent>{key(key::up)});
  EXPECT_FALSE(decoder.waiting());

  events.clear();
  decoder.feed("\x1b[<0;4", events);
  decoder.feed(";2M\xc3", events);
  decoder.feed("\xa9", events);
  EXPECT_EQ(events, (std::vector<InputEvent>{press(0, 1, 3), key(0x82)}));

  events.clear();
  decoder.feed("\x1b", events);
  decoder.expire(events);
  EXPECT_EQ(events, std::vector<InputEvent>{key(key::escape)});
  EXPECT_FALSE(decoder.waiting());
}

TEST(InputDecoder, OverLongSequenceIsDroppedWholeHoweverItIsRead) {
  // Longer than any sequence a terminal sends: dropped up to its final byte, whatever the reads.
  const std::string flood = "\x1b[" + std::string(60, '1') + "A";
  // Whole, 16-byte and 1-byte reads cross the length limit both within one read and between reads.
  for (const std::size_t read_size : {flood.size(), std::size_t{16}, std::size_t{1}}) {
    InputDecoder decoder(true);
    std::vector<InputEvent> events;
    const std::string bytes = flood + "y";
    for (std::size_t at = 0; at < bytes.size(); at += read_size)
      decoder.feed(std::string_view(bytes).substr(at, read_size), events);
    decoder.expire(events);
    EXPECT_EQ(events, std::vector<InputEvent>{key(0x1579)}) << "reads of " << read_size;
  }
  EXPECT_EQ(decode_input("\x1b[" + std::string(200, ';') + "\rz", true),
            (std::vector<InputEvent>{key(key::enter), key(0x2C7A)}))
      << "a control byte ends the sequence and counts on its own";
  // An SS3 sequence carrying fifty digits is dropped through its final P.
  EXPECT_EQ(decode_input("\x1bO" + std::string(50, '5') + "P", true), std::vector<InputEvent>{});
}

// Every way of splitting these bytes into two reads, and byte by byte, decodes as the whole.
TEST(InputDecoder, SplitsIntoReadsNeverChangeTheResult) {
  // The samples mix keys, mouse reports, UTF-8 cut off at the end, unfinished Esc sequences,
  // control strings and pastes. Every cut from 1 to size - 1 is tried, and expire settles what is
  // left so the result can equal decode_input's.
  const std::string samples[] = {
      "a\x1b[1;5D\x1bOP\xc3\xa9\x1b[<0;11;6M\x1b[<0;11;6m\x1bx\x1b",
      "\x1b[" + std::string(47, '9') + "~q\x1b[<" + std::string(45, '1') + "Mr",
      std::string("\x1b[M") + char(32) + char(40) + char(40) + "\x1b[[A\x1b\x1b[",
      "\xe2\x95\x94\xe2\x82\xac\xf0\x9f\x98\x80\xc3",
      "\x1b]11;rgb:0/0/0\x1b\\q\x1bP1$r\x1b\x1b\\\x1b]0;\x07\x90"
      "x\x1b\\\x1b_",
      "\x1b[200~a\r\n\x1b\x1b[201\x1b[201~\x1b[200~\xc3\xa9\r\x1b[201~\x1bP",
  };
  for (const std::string& bytes : samples) {
    const std::vector<InputEvent> whole = decode_input(bytes, true);
    for (std::size_t cut = 1; cut < bytes.size(); ++cut) {
      InputDecoder decoder(true);
      std::vector<InputEvent> events;
      decoder.feed(std::string_view(bytes).substr(0, cut), events);
      decoder.feed(std::string_view(bytes).substr(cut), events);
      decoder.expire(events);
      EXPECT_EQ(events, whole) << ::testing::PrintToString(bytes) << " cut at " << cut;
    }
    InputDecoder decoder(true);
    std::vector<InputEvent> events;
    for (char byte : bytes) decoder.feed(std::string_view(&byte, 1), events);
    decoder.expire(events);
    EXPECT_EQ(events, whole) << ::testing::PrintToString(bytes) << " byte by byte";
  }
}

// HighCharacters holds, at index byte - 0x80, the character the locale gives that byte. latin1
// maps 0xA0..0xFF to themselves, so 0xE9 is é and becomes 0x82. Without a table, 0xE9 is Meta with
// 0xE9 - 0x80 = 0x69, giving 0x1700. Giving 0x9D (index 0x1D) a character stops it opening an OSC,
// so the "0" and BEL after it are plain keys.
TEST(InputDecoder, SingleByteLocaleCharacters) {
  HighCharacters latin1{};
  for (int byte = 0xA0; byte <= 0xFF; ++byte) latin1[static_cast<std::size_t>(byte - 0x80)] = byte;
  EXPECT_EQ(decode_input("\xe9\xc4\xa0", false, latin1),
            (std::vector<InputEvent>{key(0x82), key(0x8E), key(0xFF)}))
      << "é, Ä and the no-break space as code page 437 has them";
  EXPECT_EQ(decode_input("\xa4x", false, latin1), std::vector<InputEvent>{key(0x2D78)})
      << "a character code page 437 lacks is dropped";
  EXPECT_EQ(decode_input("\xe9", false), std::vector<InputEvent>{key(0x1700)})
      << "without characters for the byte it stays Meta-i";
  HighCharacters c1_as_character{};
  c1_as_character[0x1D] = U'\u00e9';
  EXPECT_EQ(decode_input("\x9d"
                         "0\x07",
                         false, c1_as_character),
            (std::vector<InputEvent>{key(0x82), key(0x0B30), key(0x2207)}))
      << "a byte the locale makes a character starts no string";
}

}  // namespace
}  // namespace lorvane::platform
