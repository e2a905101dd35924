#include "platform/terminal/terminal_machine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>

#include <signal.h>
#include <unistd.h>

#include "platform/cups/cups_devices.h"
#include "platform/cups/test_cupsd.h"
#include "platform/terminal/pseudo_terminal.h"

namespace lorvane::platform {
namespace {

class NoDevices : public DeviceBackend {
 public:
  std::unique_ptr<DeviceStream> open(DeviceName) override { return nullptr; }
};

// The terminal machine on a pseudo-terminal: the test types what a terminal would send and reads
// what the machine sends back.
class TerminalMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_locale_ = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
  }
  void TearDown() override {
    machine_.reset();
    std::setlocale(LC_CTYPE, saved_locale_.c_str());
  }

  // `signals`: the machine takes the process's signals (a resize comes as SIGWINCH).
  TerminalMachine& start(const std::string& term = "tmux-256color", int rows = 25, int cols = 80,
                         bool signals = false) {
    machine_.reset();
    pty_ = std::make_unique<PseudoTerminal>(rows, cols);
    EXPECT_TRUE(pty_->valid());
    TerminalOptions options;
    options.input_fd = options.output_fd = pty_->terminal_fd();
    options.term = term;
    options.handle_signals = signals;
    // The tests' timed loops call idle to let the machine work.
    options.idle_limit = std::chrono::milliseconds(25);
    options.devices = std::make_unique<NoDevices>();
    options.working_directory = "/tmp";
    std::string error;
    machine_ = TerminalMachine::open(std::move(options), error);
    EXPECT_NE(machine_, nullptr) << error;
    return *machine_;
  }

  // The next key, waiting as the program would (bounded, so a lost key fails the test).
  std::optional<KeyCode> next_key() {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < give_up) {
      if (machine_->key_waiting()) return machine_->read_key();
      machine_->idle();
    }
    return std::nullopt;
  }

  // Lets the machine read what was typed until the condition holds (bounded).
  bool wait_until(const std::function<bool()>& condition) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= give_up) return false;
      machine_->idle();
    }
    return true;
  }

  std::string saved_locale_;
  std::unique_ptr<PseudoTerminal> pty_;
  std::unique_ptr<TerminalMachine> machine_;
};

TEST_F(TerminalMachineTest, TypedKeysArriveAsBiosCodes) {
  start();
  pty_->type("a\x1bx\x1bOP\x13\x7f\x1b[6~");
  for (KeyCode expected :
       {KeyCode{0x1E61}, KeyCode{0x2D00}, key::f1, KeyCode{0x1F13}, key::backspace, key::page_down})
    EXPECT_EQ(next_key(), expected);
  // A lone Esc becomes the Esc key once nothing follows it.
  pty_->type("\x1b");
  EXPECT_EQ(next_key(), key::escape);
  EXPECT_FALSE(machine_->key_waiting());
}

TEST_F(TerminalMachineTest, SendsWhatChangedOnly) {
  TerminalMachine& machine = start();
  pty_->take_output();
  machine.video().at(0, 0) = Cell{0xC9, 0x1E};
  machine.present();
  const std::string first = pty_->take_output();
  EXPECT_NE(first.find("\x1b[93m"), std::string::npos);  // bright yellow
  EXPECT_NE(first.find("\x1b[44m"), std::string::npos);  // on blue
  EXPECT_NE(first.find("╔"), std::string::npos);

  machine.video().at(10, 40) = Cell{0xCD, 0x1E};
  machine.present();
  const std::string second = pty_->take_output();
  EXPECT_NE(second.find("═"), std::string::npos);
  EXPECT_EQ(second.find("╔"), std::string::npos);
  EXPECT_LT(second.size(), 60u) << ::testing::PrintToString(second);

  machine.present();
  EXPECT_EQ(pty_->take_output(), "");
}

TEST_F(TerminalMachineTest, PointerIsDrawnOverTheCellNotIntoVideoMemory) {
  TerminalMachine& machine = start();
  MouseDriver& mouse = machine.mouse();
  ASSERT_TRUE(mouse.reset());
  mouse.set_text_pointer(0x0000, 0x4E08);
  mouse.set_position(80, 40);
  mouse.show();
  pty_->take_output();
  machine.present();
  const std::string output = pty_->take_output();
  EXPECT_NE(output.find("\x1b[41m"), std::string::npos);  // red background
  EXPECT_NE(output.find("◘"), std::string::npos);
  EXPECT_EQ(machine.video().at(5, 10), Cell{});
  // Hiding it puts the cell back.
  mouse.hide();
  machine.present();
  EXPECT_EQ(pty_->take_output().find("◘"), std::string::npos);
}

TEST_F(TerminalMachineTest, ClicksReachTheDriverInCellUnits) {
  TerminalMachine& machine = start("tmux-256color", 30, 100);
  MouseDriver& mouse = machine.mouse();
  ASSERT_TRUE(mouse.installed());
  mouse.reset();
  pty_->type("\x1b[<0;11;6M");
  ASSERT_TRUE(wait_until([&] { return mouse.status().buttons == 1; }));
  const PressData left = mouse.press_data(0);
  EXPECT_EQ(left.count, 1);
  EXPECT_EQ(left.x, 80);
  EXPECT_EQ(left.y, 40);
  // Let go beside the 80 x 25 screen: the button is up all the same.
  pty_->type("\x1b[<0;90;28m");
  EXPECT_TRUE(wait_until([&] { return mouse.status().buttons == 0; }));
  // A click beside the screen is not a click on its edge (the key after it shows it was read).
  pty_->type("\x1b[<2;90;6Mz");
  EXPECT_EQ(next_key(), KeyCode{0x2C7A});
  EXPECT_EQ(mouse.press_data(1).count, 0);
  EXPECT_EQ(mouse.status().buttons, 0);
}

TEST_F(TerminalMachineTest, APressAndReleaseReadTogetherAreSeenAsAClick) {
  TerminalMachine& machine = start();
  MouseDriver& mouse = machine.mouse();
  mouse.reset();
  pty_->type("\x1b[<0;11;6M\x1b[<0;11;6mx");
  ASSERT_TRUE(wait_until([&] { return mouse.status().buttons != 0; }))
      << "the button is seen down before it goes up";
  EXPECT_TRUE(wait_until([&] { return mouse.status().buttons == 0; }));
  EXPECT_EQ(next_key(), KeyCode{0x2D78}) << "what followed the release still arrives";
}

TEST_F(TerminalMachineTest, AdapterFollowsTheTerminalsColours) {
  {
    TerminalMachine& machine = start("tmux-256color");
    EXPECT_TRUE(machine.adapter().vga);
    EXPECT_EQ(machine.bios().equipment_word & 0x30, 0x20);
    EXPECT_EQ(machine.bios().crt_base_port, 0x3D4);
    EXPECT_TRUE(machine.mouse().installed());
  }
  TerminalMachine& machine = start("vt100");
  const AdapterAnswers answers = machine.adapter();
  EXPECT_FALSE(answers.vga || answers.mcga || answers.ega || answers.colour_crtc);
  EXPECT_TRUE(answers.mono_crtc);
  EXPECT_FALSE(answers.hercules_status);
  EXPECT_EQ(machine.bios().equipment_word & 0x30, 0x30);
  EXPECT_EQ(machine.bios().crt_base_port, 0x3B4);
  EXPECT_FALSE(machine.mouse().installed());  // a VT100 reports no mouse
}

TEST_F(TerminalMachineTest, SmallTerminalShowsANoticeAndHoldsInputUntilItGrows) {
  TerminalMachine& machine = start("tmux-256color", 20, 60, true);
  machine.video().at(0, 0) = Cell{'X', 0x07};
  machine.present();
  const std::string output = pty_->take_output();
  EXPECT_NE(output.find("Lorvane needs a terminal of 80 x 25 or larger."), std::string::npos)
      << ::testing::PrintToString(output);
  // Word by word over the rows of a narrow window.
  EXPECT_NE(output.find("This one is\r\x1b[2d60 x 20."), std::string::npos)
      << ::testing::PrintToString(output);
  EXPECT_EQ(output.find('X'), std::string::npos);
  // Keys typed now would act on a screen nobody sees: they wait.
  pty_->type("\r\x1b[F");
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < until) {
    EXPECT_FALSE(machine.key_waiting());
    machine.idle();
  }
  pty_->resize(25, 80);
  ::kill(::getpid(), SIGWINCH);
  EXPECT_EQ(next_key(), key::enter);
  EXPECT_EQ(next_key(), key::end);
}

TEST_F(TerminalMachineTest, LineDrawingWithoutUtf8) {
  std::setlocale(LC_CTYPE, "C");
  TerminalMachine& machine = start();
  pty_->take_output();
  machine.video().at(0, 0) = Cell{0xC9, 0x07};
  machine.video().at(0, 1) = Cell{0x82, 0x07};
  machine.present();
  const std::string output = pty_->take_output();
  // The alternate set is switched on (SO) around the corner's letter.
  const std::size_t shift_out = output.find('\x0e');
  ASSERT_NE(shift_out, std::string::npos) << ::testing::PrintToString(output);
  EXPECT_LT(output.find('l', shift_out), output.find('\x0f', shift_out));
  EXPECT_NE(output.find('e'), std::string::npos);
  EXPECT_EQ(output.find("\xe2"), std::string::npos);  // no UTF-8
}

TEST_F(TerminalMachineTest, CharactersBeyondCodePage437AsThemselvesOrStandIns) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "C");
    std::setlocale(LC_CTYPE, utf8 ? "C.UTF-8" : "C");
    TerminalMachine& machine = start();
    pty_->take_output();
    Video& video = machine.video();
    video.at(0, 0) = Cell{'?', 0x07, U'\u00E9'};
    video.at(0, 1) = Cell{'?', 0x07, U'\u4E2D'};
    video.at(0, 2) = Cell{' ', 0x07, right_half};
    video.at(0, 3) = Cell{'x', 0x07};
    // Wide, but with no right half beside it (the right edge; overwritten): never drawn wide.
    video.at(1, 79) = Cell{'?', 0x07, U'\u4E2E'};
    video.at(2, 5) = Cell{'?', 0x07, U'\u4E2F'};
    machine.present();
    const std::string output = pty_->take_output();
    const std::string wide = "\u4E2D";
    if (utf8) {
      EXPECT_NE(output.find("\u00E9" + wide + "x"), std::string::npos)
          << ::testing::PrintToString(output);
    } else {
      EXPECT_EQ(output.find("\xC3"), std::string::npos) << ::testing::PrintToString(output);
      EXPECT_EQ(output.find("\xE4"), std::string::npos) << ::testing::PrintToString(output);
    }
    EXPECT_EQ(output.find("\u4E2E"), std::string::npos);
    EXPECT_EQ(output.find("\u4E2F"), std::string::npos);
    // The wide character changed to a narrow one is drawn again with its old right half.
    pty_->take_output();
    video.at(0, 1) = Cell{'a', 0x07};
    video.at(0, 2) = Cell{'b', 0x07};
    machine.present();
    EXPECT_NE(pty_->take_output().find("ab"), std::string::npos);
  }
}

TEST_F(TerminalMachineTest, KeysArrivingFasterThanTheyAreTakenAreAllKept) {
  start();
  const std::string path = "/home/someone/letters/2026/june-meeting/a";  // 40 characters
  pty_->type(path + "\r");
  // Nothing is taken until everything has been read.
  ASSERT_TRUE(wait_until([&] { return machine_->key_waiting(); }));
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  while (std::chrono::steady_clock::now() < until) machine_->idle();
  std::string typed;
  for (;;) {
    const std::optional<KeyCode> code = next_key();
    ASSERT_TRUE(code.has_value()) << "lost after " << typed;
    if (*code == key::enter) break;
    typed += static_cast<char>(key_char(*code));
  }
  EXPECT_EQ(typed, path);
}

TEST_F(TerminalMachineTest, KeysOfASingleByteLocaleAreItsCharacters) {
  // An ISO-8859-1 locale, made for the test where the system has none.
  std::string directory = "/tmp/lorvane-locale-XXXXXX";
  ASSERT_NE(::mkdtemp(directory.data()), nullptr);
  const std::string make =
      "localedef -i en_US -f ISO-8859-1 " + directory + "/en_US.ISO-8859-1 >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    std::system(("rm -rf " + directory).c_str());
    GTEST_SKIP() << "localedef cannot make an ISO-8859-1 locale here";
  }
  ::setenv("LOCPATH", directory.c_str(), 1);
  const bool set = std::setlocale(LC_CTYPE, "en_US.ISO-8859-1") != nullptr;
  if (set) {
    start();
    pty_->type("\xe9\xc4");
    EXPECT_EQ(next_key(), KeyCode{0x0082}) << "e acute, not Alt-i";
    EXPECT_EQ(next_key(), KeyCode{0x008E});
    machine_.reset();
  }
  std::setlocale(LC_CTYPE, "C.UTF-8");
  ::unsetenv("LOCPATH");
  std::system(("rm -rf " + directory).c_str());
  ASSERT_TRUE(set);
}

TEST_F(TerminalMachineTest, ScrollRegionIsTheWholeWindowWhateverTheTypeSays) {
  // 30 rows where the type says 24; without an alternate screen the cursor is kept around the
  // reset.
  start("vt100", 30, 100);
  machine_->present();
  const std::string started = pty_->take_output();
  EXPECT_EQ(started.find("\x1b[1;24r"), std::string::npos) << ::testing::PrintToString(started);
  machine_.reset();
  const std::string closed = pty_->take_output();
  EXPECT_NE(closed.find("\x1b"
                        "7\x1b[1;30r\x1b"
                        "8"),
            std::string::npos)
      << ::testing::PrintToString(closed);

  // Grown while running: the region put back is the new whole, before the alternate screen goes.
  start("tmux-256color", 40, 120, true);
  pty_->resize(45, 120);
  ::kill(::getpid(), SIGWINCH);
  for (int i = 0; i < 5; ++i) machine_->idle();
  pty_->take_output();
  machine_.reset();
  const std::string left = pty_->take_output();
  const std::size_t region = left.find("\x1b[1;45r");
  ASSERT_NE(region, std::string::npos) << ::testing::PrintToString(left);
  EXPECT_LT(region, left.find("\x1b[?1049l"));
}

TEST_F(TerminalMachineTest, ClosingPutsTheTerminalBack) {
  start();
  EXPECT_FALSE(pty_->line_editing());
  pty_->take_output();
  machine_->bell(BeepKind::warning);
  EXPECT_NE(pty_->take_output().find('\a'), std::string::npos);
  machine_.reset();
  EXPECT_TRUE(pty_->line_editing());
  const std::string output = pty_->take_output();
  EXPECT_NE(output.find("\x1b[?1049l"), std::string::npos);  // alternate screen left
  EXPECT_NE(output.find("\x1b[?1000l"), std::string::npos);  // mouse reporting off
  EXPECT_NE(output.find("\x1b[?2004l"), std::string::npos);  // bracketed paste off
}

TEST_F(TerminalMachineTest, PastedTextIsMarkedAndTypedOnlyWhereTextIsEntered) {
  start();
  machine_->present();
  EXPECT_NE(pty_->take_output().find("\x1b[?2004h"), std::string::npos);
  pty_->type("\x1b[200~q\ry\x1b[201~x");
  EXPECT_EQ(next_key(), KeyCode{0x2D78}) << "the paste is no key";
  machine_->set_paste_typed(true);
  pty_->type("\x1b[200~q\ry\x1b[201~");
  for (const KeyCode expected : {KeyCode{0x1071}, key::space, KeyCode{0x1579}})
    EXPECT_EQ(next_key(), expected);
}

// What the program does once it has been told to end.
enum class Afterwards { looks, is_busy, prints_on_a_silent_server };

// The machine of a process of its own, taking its signals, on a pseudo-terminal; its end hook
// says so on stderr. `after_start` ends it somehow; then the program waits for keys as usual,
// is busy without looking (the end grace made short), or prints on PRN through a print server
// that never answers (and would be waited for far longer than the grace), for up to ten seconds.
void run_until_ended(const std::function<void(PseudoTerminal&)>& after_start,
                     Afterwards afterwards = Afterwards::looks) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  PseudoTerminal pty(25, 80);
  pty.discard_output();
  testing::SilentServer silent;
  TerminalOptions options;
  options.input_fd = options.output_fd = pty.terminal_fd();
  options.term = "tmux-256color";
  if (afterwards == Afterwards::prints_on_a_silent_server) {
    options.devices = std::make_unique<CupsPrinters>(
        silent.server(), CupsTimeouts{std::chrono::seconds(60), std::chrono::seconds(60),
                                      std::chrono::milliseconds(10)});
  } else {
    options.devices = std::make_unique<NoDevices>();
  }
  options.working_directory = "/tmp";
  if (afterwards == Afterwards::is_busy) options.end_grace = std::chrono::milliseconds(100);
  std::string error;
  std::unique_ptr<TerminalMachine> machine = TerminalMachine::open(std::move(options), error);
  if (machine == nullptr) std::_Exit(2);
  machine->set_end_hook([] { std::fputs("settings saved\n", stderr); });
  after_start(pty);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < give_up) {
    if (afterwards == Afterwards::is_busy) continue;
    if (afterwards == Afterwards::prints_on_a_silent_server) {
      DosHandle handle = 0;
      if (machine->dos().open("PRN", OpenMode::write, handle) == dos_error::none) {
        machine->dos().close(handle);
      }
      continue;
    }
    if (machine->key_waiting()) machine->read_key();
    machine->idle();
  }
  std::_Exit(0);
}

class TerminalMachineEnd : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(TerminalMachineEnd, SighupAndSigtermRunTheEndHookThenEndBySignal) {
  for (const int number : {SIGHUP, SIGTERM}) {
    EXPECT_EXIT(run_until_ended([number](PseudoTerminal&) { ::kill(::getpid(), number); }),
                ::testing::KilledBySignal(number), "settings saved");
  }
}

TEST_F(TerminalMachineEnd, TheTerminalGoneEndsTheProgramAsSighupDoes) {
  // SIGHUP ignored, as `trap '' HUP` leaves it: the end of the input ends the program all the same.
  EXPECT_EXIT(run_until_ended([](PseudoTerminal& pty) {
                ::signal(SIGHUP, SIG_IGN);
                pty.hang_up();
              }),
              ::testing::KilledBySignal(SIGHUP), "settings saved");
}

TEST_F(TerminalMachineEnd, AProgramThatDoesNotLookIsEndedWithoutTheHook) {
  EXPECT_EXIT(
      run_until_ended([](PseudoTerminal&) { ::kill(::getpid(), SIGTERM); }, Afterwards::is_busy),
      ::testing::KilledBySignal(SIGTERM), "^$");
}

// Waiting on a print server is looking: the settings are saved however long the server would
// be waited for.
TEST_F(TerminalMachineEnd, SighupAndSigtermWhileAPrintServerIsWaitedForRunTheEndHook) {
  for (const int number : {SIGHUP, SIGTERM}) {
    EXPECT_EXIT(run_until_ended([number](PseudoTerminal&) { ::kill(::getpid(), number); },
                                Afterwards::prints_on_a_silent_server),
                ::testing::KilledBySignal(number), "settings saved");
  }
}

}  // namespace
}  // namespace lorvane::platform
