// `lorvane print` run as a shell runs it: no terminal, no TERM, output redirected, a fresh
// configuration directory, and no print server to be found.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/tmux_session.h"
#include "platform/cups/test_cupsd.h"
#include "platform/dos/dos_test_support.h"
#include "printmenu/output_device.h"
#include "ui/settings_record.h"

namespace lorvane::e2e {
namespace {

namespace fs = std::filesystem;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool have(const char* tool) {
  return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The text pdftotext finds in a PDF file.
std::string pdf_text(const fs::path& pdf) {
  const fs::path text = pdf.string() + ".txt";
  const std::string command = "pdftotext -layout '" + pdf.string() + "' '" + text.string() + "'";
  if (std::system(command.c_str()) != 0) return {};
  return read_all(text);
}

// Starts the program in `directory` as a shell would, without TERM, its temporary files in
// `directory`/tmp: standard input and output on the descriptors given, standard error into
// stderr.txt, every signal at its default (SIGPIPE ignored when asked), no core file.
pid_t start_program(const std::string& directory, const std::vector<std::string>& arguments, int in,
                    int out, bool ignore_pipe = false) {
  std::vector<std::string> strings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    bool replaced = false;
    for (const char* name : {"TERM=", "TMPDIR=", "HOME=", "XDG_CONFIG_HOME=", "CUPS_SERVER="}) {
      replaced = replaced || text.starts_with(name);
    }
    if (!replaced) strings.emplace_back(text);
  }
  strings.push_back("TMPDIR=" + directory + "/tmp");
  strings.push_back("HOME=" + directory);
  strings.push_back("XDG_CONFIG_HOME=" + directory + "/config");
  strings.push_back("CUPS_SERVER=127.0.0.1:1");
  std::vector<char*> environment;
  for (std::string& entry : strings) environment.push_back(entry.data());
  environment.push_back(nullptr);
  std::vector<std::string> words = {LORVANE_PROGRAM};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  const std::string err = directory + "/stderr.txt";

  const pid_t pid = ::fork();
  if (pid != 0) return pid;
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  for (int number = 1; number < NSIG; ++number) ::signal(number, SIG_DFL);
  if (ignore_pipe) ::signal(SIGPIPE, SIG_IGN);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  const int err_fd = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (::chdir(directory.c_str()) != 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
      ::dup2(err_fd, 2) < 0) {
    ::_exit(127);
  }
  ::execve(argv[0], argv.data(), environment.data());
  ::_exit(127);
}

// Waits, in short steps, for something the program does; false when it never came.
bool wait_until(const std::function<bool()>& done) {
  for (int i = 0; i < 6000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

bool has_entry(const fs::path& directory, const std::function<bool(const fs::path&)>& wanted) {
  std::error_code error;
  for (fs::recursive_directory_iterator it(directory, error), end; !error && it != end;
       it.increment(error)) {
    if (wanted(it->path())) return true;
  }
  return false;
}

class PrintCommandTest : public ::testing::Test {
 protected:
  PrintCommandTest() {
    std::string pattern = "/tmp/lorvane-print-e2e-XXXXXX";
    if (::mkdtemp(pattern.data()) != nullptr) directory = pattern;
  }
  ~PrintCommandTest() override {
    std::error_code ignored;
    if (!directory.empty()) fs::remove_all(directory, ignored);
  }

  void write(const std::string& name, const std::string& text) {
    std::ofstream(fs::path(directory) / name, std::ios::binary) << text;
  }

  // Runs `lorvane ARGUMENTS` in the directory; `before` is put in front (a pipe into it).
  Result run(const std::string& arguments, const std::string& before = "",
             const std::string& cups_server = "127.0.0.1:1") {
    const std::string command = "cd " + shell_quote(directory) + " && " + before +
                                "env -u TERM HOME=" + shell_quote(directory) +
                                " XDG_CONFIG_HOME=" + shell_quote(directory + "/config") +
                                " CUPS_SERVER=" + cups_server + " " + shell_quote(LORVANE_PROGRAM) +
                                " " + arguments + " >stdout.txt 2>stderr.txt" +
                                (before.empty() ? " </dev/null" : "");
    Result result;
    const int status = std::system(command.c_str());
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_all(fs::path(directory) / "stdout.txt");
    result.err = read_all(fs::path(directory) / "stderr.txt");
    return result;
  }

  std::string directory;
};

TEST_F(PrintCommandTest, PrintsIntoAFileAndFromAPipe) {
  ASSERT_FALSE(directory.empty());
  write("notes.txt", "first line\n\tsecond\n");
  const Result file = run("print --no-header -o out.prn notes.txt");
  EXPECT_EQ(file.status, 0) << file.err;
  EXPECT_EQ(file.out, "");
  EXPECT_EQ(file.err, "");  // no progress when nobody watches
  const std::string printed = read_all(fs::path(directory) / "out.prn");
  EXPECT_NE(printed.find("first line\r\n"), std::string::npos) << printed;
  EXPECT_NE(printed.find("second\r\n"), std::string::npos) << printed;
  EXPECT_FALSE(fs::exists(fs::path(directory) / "config/lorvane/lorv6.cfg"))
      << "the settings are never saved";

  // Standard input prints the same bytes (without a header, which names the file).
  const Result piped = run("print --no-header -o piped.prn -", "cat notes.txt | ");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(read_all(fs::path(directory) / "piped.prn"), printed);
}

// Linux names reach the files as they are, whatever their bytes, and the files after them still
// print; a saved device named x.pdf gets a PDF from the command line as from the screen.
TEST_F(PrintCommandTest, LinuxNamesPrintAndASavedPdfDeviceGetsAPdf) {
  ASSERT_FALSE(directory.empty());
  const std::string accented = "caf\xC3\xA9.txt";
  std::string pages;
  for (int line = 0; line < 150; ++line) pages += "line " + std::to_string(line) + "\n";
  write(accented, "accented name\n" + pages);
  write("plain.txt", "plain name\n" + pages);
  const Result both = run("print --no-header -o out.prn " + accented + " plain.txt");
  EXPECT_EQ(both.status, 0) << both.err;
  const std::string printed = read_all(fs::path(directory) / "out.prn");
  EXPECT_NE(printed.find("accented name"), std::string::npos) << printed.substr(0, 200);
  EXPECT_NE(printed.find("plain name"), std::string::npos);

  const Result counted = run("print --pages " + accented + " plain.txt");
  EXPECT_EQ(counted.status, 0) << counted.err;
  const auto counts = [&](const std::string& name) {
    const std::size_t at = counted.out.find(name + ": ");
    return at == std::string::npos
               ? std::string()
               : counted.out.substr(at + name.size(),
                                    counted.out.find('\n', at) - at - name.size());
  };
  EXPECT_NE(counts("plain.txt").find("mode 0: 3 pages"), std::string::npos) << counted.out;
  EXPECT_EQ(counts(accented), counts("plain.txt")) << counted.out;

  SettingsRecord settings = SettingsRecord::defaults();
  printmenu::set_device_choice(settings, 2);
  printmenu::store_device_name(settings, "saved.pdf");
  fs::create_directories(fs::path(directory) / "config/lorvane");
  std::ofstream(fs::path(directory) / "config/lorvane/lorv6.cfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(&settings), sizeof settings);
  write("saved.pdf", "old");
  const Result saved = run("print plain.txt");
  EXPECT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(read_all(fs::path(directory) / "saved.pdf").rfind("%PDF-", 0), 0u);
}

TEST_F(PrintCommandTest, FailuresAreToldOneLineEach) {
  ASSERT_FALSE(directory.empty());
  write("notes.txt", "text\n");
  struct Case {
    std::string arguments;
    int status;
    std::string err_start;
  };
  const Case cases[] = {
      {"print -o out.prn missing.txt notes.txt", 1, "lorvane: missing.txt: no such file\n"},
      {"print -d nosuch notes.txt", 1, "lorvane: nosuch: printer not ready"},
      {"print -o nodir/out.prn notes.txt", 1,
       "lorvane: nodir/out.prn: cannot be created: no such directory\n"},
      {"print -o . notes.txt", 1, "lorvane: .: is a directory\n"},
      {"print --copies=0 notes.txt", 2, "lorvane: option '--copies' takes a number"},
      {"print --right 10 --left 5 notes.txt", 2, "lorvane: the right margin (10) must be"},
      // A name that would reorder the line or start a control sequence is shown escaped.
      {"print -o out.prn " + shell_quote("\xC2\x9B"
                                         "2Jevil\xE2\x80\xAEtxt.exe\x9B"),
       1, "lorvane: \\u009B2Jevil\\u202Etxt.exe\\x9B: no such file\n"},
  };
  for (const Case& c : cases) {
    const Result result = run(c.arguments);
    EXPECT_EQ(result.status, c.status) << c.arguments << "\n" << result.err;
    EXPECT_EQ(result.err.rfind(c.err_start, 0), 0u) << c.arguments << "\n" << result.err;
    const std::string message = result.err.substr(0, result.err.find("Usage:"));
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << result.err;
  }
  EXPECT_NE(read_all(fs::path(directory) / "out.prn").find("text\r\n"), std::string::npos)
      << "the file that is there still prints";
}

TEST_F(PrintCommandTest, PagesAreCountedInsteadOfPrinted) {
  ASSERT_FALSE(directory.empty());
  std::string text;
  for (int i = 0; i < 100; ++i) text += "line\n";
  write("long.txt", text);
  const Result result = run("print --pages --no-header long.txt");
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out,
            "long.txt: mode 0: 2 pages, mode 1: 2 pages, mode 2: 2 pages, mode 3: 2 pages\n");
}

TEST_F(PrintCommandTest, AQueueGetsTheSameBytesAsAFileAndARefusingOneSaysWhy) {
  using platform::testing::TestCupsd;
  if (!TestCupsd::installed()) GTEST_SKIP() << "cupsd or lpadmin is not installed";
  ASSERT_FALSE(directory.empty());
  TestCupsd cupsd;
  ASSERT_TRUE(cupsd.running()) << cupsd.log();
  ASSERT_TRUE(cupsd.add_holding_queue("office"));
  const std::string server = cupsd.server().host + ":" + std::to_string(cupsd.server().port);
  write("notes.txt", "Hello printer\n");

  ASSERT_EQ(run("print -o out.prn -n 2 notes.txt").status, 0);
  const Result printed = run("print -d office -n 2 notes.txt", "", server);
  EXPECT_EQ(printed.status, 0) << printed.err;
  ASSERT_EQ(cupsd.jobs("office").size(), 1u);
  EXPECT_EQ(cupsd.document(cupsd.jobs("office").front()),
            read_all(fs::path(directory) / "out.prn"));

  // No printer is the default: the saved device, Lpt1, prints nowhere and says so.
  const Result no_default = run("print notes.txt", "", server);
  EXPECT_EQ(no_default.status, 1);
  EXPECT_NE(no_default.err.find("there is no default printer"), std::string::npos)
      << no_default.err;
  EXPECT_EQ(cupsd.jobs("office").size(), 1u);

  ASSERT_TRUE(cupsd.admin("cupsreject", "-r 'Toner low' office"));
  const Result refused = run("print -d office notes.txt", "", server);
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err.rfind("lorvane: office: printer not ready", 0), 0u) << refused.err;
  EXPECT_NE(refused.err.find("Toner low"), std::string::npos) << refused.err;
  EXPECT_EQ(cupsd.jobs("office").size(), 1u);

  // A server's words reach standard error with what a terminal would act on escaped.
  ASSERT_TRUE(cupsd.admin("cupsreject", "-r " +
                                            shell_quote("Jam \xE2\x80\xAE\xC2\x9B"
                                                        "2J") +
                                            " office"));
  const Result hostile = run("print -d office notes.txt", "", server);
  EXPECT_EQ(hostile.status, 1);
  EXPECT_NE(hostile.err.find("Jam \\u202E\\u009B2J\n"), std::string::npos) << hostile.err;
}

// A .pdf output file, in any case, gets the page printer's PDF with the file's characters: UTF-8
// accents, the euro sign (no code page 437 byte) and box drawing, and a wide character (which the
// font lacks) leaves the line whole. A job that prints nothing leaves the file there.
TEST_F(PrintCommandTest, APdfFileHoldsTheTextAsCharacters) {
  if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ASSERT_FALSE(directory.empty());
  write("notes.txt",
        "Caf\xC3\xA9 au lait \xE2\x82\xAC 3\n\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 "
        "box\n\xE4\xB8\xAD wide\n");
  for (const std::string name : {"out.pdf", "OUT.Pdf"}) {
    const Result result = run("print --no-header -o " + name + " notes.txt");
    EXPECT_EQ(result.status, 0) << name << "\n" << result.err;
    const fs::path pdf = fs::path(directory) / name;
    EXPECT_EQ(read_all(pdf).rfind("%PDF-", 0), 0u) << name;
    const std::string text = pdf_text(pdf);
    for (const char* expected : {"Caf\xC3\xA9 au lait \xE2\x82\xAC 3",
                                 "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 box", " wide"}) {
      EXPECT_NE(text.find(expected), std::string::npos) << name << ": " << expected << "\n" << text;
    }
    EXPECT_FALSE(fs::exists(pdf.string() + ".part")) << name;
    EXPECT_FALSE(has_entry(directory, [](const fs::path& p) { return p.extension() == ".part"; }))
        << name;
  }

  write("kept.pdf", "old");
  EXPECT_EQ(run("print -o kept.pdf missing.txt").status, 1);
  EXPECT_EQ(read_all(fs::path(directory) / "kept.pdf"), "old");
}

// Another user's links where the PDF used to be made (NAME.part, .part1 ... .part99) lead
// nowhere the PDF goes. The file replaced keeps its mode, a new one takes the umask; a file whose
// directory takes no new file is left as it was, and the message says why.
TEST_F(PrintCommandTest, APdfFileIsMadeBesideItsTargetUnderANameNoneHad) {
  ASSERT_FALSE(directory.empty());
  const fs::path dir(directory);
  write("notes.txt", "Hello\n");
  write("victim", "not yours");
  write("out.pdf", "old");
  fs::permissions(dir / "out.pdf", fs::perms::owner_read | fs::perms::owner_write);
  for (int i = 0; i < 100; ++i) {
    fs::create_symlink(dir / "victim",
                       dir / ("out.pdf.part" + (i == 0 ? std::string() : std::to_string(i))));
  }
  const Result replaced = run("print -o out.pdf notes.txt");
  EXPECT_EQ(replaced.status, 0) << replaced.err;
  EXPECT_EQ(read_all(dir / "victim"), "not yours");
  EXPECT_EQ(read_all(dir / "out.pdf").rfind("%PDF-", 0), 0u);
  EXPECT_EQ(fs::status(dir / "out.pdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_TRUE(fs::is_symlink(dir / "out.pdf.part99"));

  const Result made = run("print -o new.pdf notes.txt", "umask 027 && ");
  EXPECT_EQ(made.status, 0) << made.err;
  EXPECT_EQ(fs::status(dir / "new.pdf").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  fs::create_directory(dir / "locked");
  write("locked/out.pdf", "old");
  if (!platform::testing::lock_directory(directory + "/locked")) {
    GTEST_SKIP() << "no way to lock a directory here";
  }
  const Result refused = run("print -o locked/out.pdf notes.txt");
  platform::testing::unlock_directory(directory + "/locked");
  EXPECT_EQ(refused.status, 1);
  EXPECT_EQ(refused.err,
            "lorvane: locked/out.pdf: cannot be replaced: no new file can be made in its "
            "directory (permission denied)\n");
  EXPECT_EQ(read_all(dir / "locked/out.pdf"), "old");
}

// A command ended by a signal leaves none of the files it made for a while: standard input
// kept while it is still being read, and a PDF being made beside the file it is to replace.
// Every signal that ends a process does so, and so does a write into a closed pipe.
TEST_F(PrintCommandTest, AnInterruptedCommandLeavesNoFilesBehind) {
  ASSERT_FALSE(directory.empty());
  const fs::path dir(directory);
  fs::create_directory(dir / "tmp");
  std::string big;
  for (int line = 0; big.size() < 20'000'000; ++line) big += "line " + std::to_string(line) + "\n";
  write("big.txt", big);
  write("old.pdf", "old");
  const auto entries = [&] {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (name != "config") names.insert(name);  // where the settings would be looked for
    }
    return names;
  };
  const std::set<std::string> kept = {"big.txt", "old.pdf", "stderr.txt", "tmp"};
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  // A program that ended early must not end the test as it writes to it.
  const auto pipe_before = ::signal(SIGPIPE, SIG_IGN);
  ASSERT_GE(null_fd, 0);

  for (const int number : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGUSR1}) {
    SCOPED_TRACE(strsignal(number));
    // Killed while it reads a pipe that stays open.
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::write(input[1], "some text\n", 10), 10);
    // Two copies: standard input is kept whole to be read twice.
    pid_t pid =
        start_program(directory, {"print", "-n", "2", "-o", "piped.prn", "-"}, input[0], null_fd);
    ::close(input[0]);
    EXPECT_TRUE(wait_until([&] {
      return has_entry(dir / "tmp", [](const fs::path& p) { return p.filename() == "stdin"; });
    }));
    ::kill(pid, number);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::close(input[1]);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    fs::remove(dir / "piped.prn");

    // Killed while it makes the PDF.
    pid = start_program(directory, {"print", "-o", "old.pdf", "big.txt"}, null_fd, null_fd);
    EXPECT_TRUE(wait_until([&] {
      return has_entry(dir, [](const fs::path& p) {
        return p.filename().string().starts_with("old.pdf.") && p.extension() == ".part";
      });
    }));
    ::kill(pid, number);
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == number) << status;
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
    EXPECT_FALSE(fs::exists(dir / "old.pdf.part"));
    EXPECT_EQ(entries(), kept);
    EXPECT_EQ(read_all(dir / "old.pdf"), "old");
  }

  // Its output a pipe nobody reads any more: SIGPIPE ends it, or, ignored, the write fails.
  for (const bool ignore_pipe : {false, true}) {
    SCOPED_TRACE(ignore_pipe ? "SIGPIPE ignored" : "SIGPIPE");
    int input[2];
    int output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ::close(output[0]);
    const pid_t pid =
        start_program(directory, {"print", "--pages", "-"}, input[0], output[1], ignore_pipe);
    ::close(input[0]);
    ::close(output[1]);
    ASSERT_EQ(::write(input[1], "some text\n", 10), 10);
    ::close(input[1]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!ignore_pipe) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
    }
    EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  }
  ::close(null_fd);
  ::signal(SIGPIPE, pipe_before);
}

// Pipes: standard input read when no file is named, FIFOs and process substitution read as they
// come, `-o -` onto standard output as it was given, and a standard output that cannot be
// written fails the command.
TEST_F(PrintCommandTest, PipesAreReadAndWrittenAsStreams) {
  ASSERT_FALSE(directory.empty());
  const fs::path dir(directory);
  write("notes.txt", "first line\n\tsecond\n");
  ASSERT_EQ(run("print --no-header -o out.prn notes.txt").status, 0);
  const std::string printed = read_all(dir / "out.prn");
  ASSERT_NE(printed.find("first line\r\n"), std::string::npos);

  struct Case {
    std::string command;  // run by bash in the directory; {} is the program
    std::string out;
  };
  const Case cases[] = {
      {"cat notes.txt | {} print --no-header -o -", printed},
      {"cat notes.txt | {} print --no-header -o - -", printed},
      {"{} print --no-header -o - <(cat notes.txt)", printed},
      {"rm -f fifo && mkfifo fifo && (cat notes.txt >fifo &) && {} print --no-header -o - fifo",
       printed},
      // Read twice: kept whole first.
      {"cat notes.txt | {} print --no-header -n 2 -o -", printed + printed},
      {"{} print --no-header -o - <(cat notes.txt) notes.txt <(cat notes.txt)",
       printed + printed + printed},
      {"cat notes.txt | {} print --no-header -o - - -", printed + printed},
      // Standard output appended to as the shell opened it.
      {"echo old >appended && {} print --no-header -o - notes.txt >>appended && cat appended",
       "old\n" + printed},
  };
  const auto bash = [&](std::string command) {
    command.replace(command.find("{}"), 2,
                    "env -u TERM HOME=. XDG_CONFIG_HOME=./config TMPDIR=./tmp "
                    "CUPS_SERVER=127.0.0.1:1 " +
                        shell_quote(LORVANE_PROGRAM));
    fs::create_directories(dir / "tmp");
    const std::string line = "cd " + shell_quote(directory) + " && bash -c " +
                             shell_quote(command) + " >stdout.txt 2>stderr.txt";
    const int status = std::system(line.c_str());
    return Result{WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_all(dir / "stdout.txt"),
                  read_all(dir / "stderr.txt")};
  };
  for (const Case& c : cases) {
    const Result result = bash(c.command);
    EXPECT_EQ(result.status, 0) << c.command << "\n" << result.err;
    EXPECT_EQ(result.out, c.out) << c.command;
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << c.command;
  }

  // Printing into the file it reads would never end.
  const Result looped = bash("{} print -o - notes.txt >>notes.txt");
  EXPECT_EQ(looped.status, 1);
  EXPECT_EQ(looped.err, "lorvane: notes.txt: is standard output: not printed into itself\n");
  EXPECT_EQ(read_all(dir / "notes.txt"), "first line\n\tsecond\n");

  // Every answer on a standard output that takes nothing fails.
  for (const std::string arguments :
       {"print --pages notes.txt", "print -o - notes.txt", "--version", "--help"}) {
    const std::string line =
        "cd " + shell_quote(directory) + " && env -u TERM HOME=. XDG_CONFIG_HOME=./config " +
        shell_quote(LORVANE_PROGRAM) + " " + arguments + " >/dev/full 2>stderr.txt </dev/null";
    const int status = std::system(line.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << arguments;
    EXPECT_NE(read_all(dir / "stderr.txt").find("standard output"), std::string::npos)
        << arguments << "\n"
        << read_all(dir / "stderr.txt");
  }
}

// A pipe that never ends is printed as it comes: the output grows while the input is still
// open, and nothing of it is kept in the temporary directory.
TEST_F(PrintCommandTest, AnEndlessPipeIsPrintedAsItComes) {
  ASSERT_FALSE(directory.empty());
  const fs::path dir(directory);
  fs::create_directory(dir / "tmp");
  const int null_fd = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(null_fd, 0);
  int input[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  const pid_t pid = start_program(directory, {"print", "-o", "out.prn"}, input[0], null_fd);
  ::close(input[0]);
  const std::string line(1023, 'y');
  std::string block;
  while (block.size() < (1 << 20)) block += line + "\n";
  std::uint64_t written = 0;
  for (int i = 0; i < 16; ++i) {
    for (std::size_t done = 0; done < block.size();) {
      const ssize_t put = ::write(input[1], block.data() + done, block.size() - done);
      ASSERT_GT(put, 0);
      done += static_cast<std::size_t>(put);
    }
    written += block.size();
    EXPECT_TRUE(fs::is_empty(dir / "tmp")) << written;
  }
  // All but what the pipe and one read can hold is printed before the input ends.
  EXPECT_TRUE(wait_until([&] { return fs::file_size(dir / "out.prn") > written - (4u << 20); }))
      << fs::file_size(dir / "out.prn");
  ::close(input[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(fs::is_empty(dir / "tmp"));
  ::close(null_fd);
}

// A queue whose printer takes only PDF gets the job as PDF, and what it prints holds the text.
TEST_F(PrintCommandTest, AQueueThatWantsPdfPrintsTheText) {
  using platform::testing::TestCupsd;
  if (!TestCupsd::installed()) GTEST_SKIP() << "cupsd or lpadmin is not installed";
  if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
  ASSERT_FALSE(directory.empty());
  TestCupsd cupsd;
  ASSERT_TRUE(cupsd.running()) << cupsd.log();
  ASSERT_TRUE(cupsd.add_pdf_queue("pdfonly"));
  const std::string server = cupsd.server().host + ":" + std::to_string(cupsd.server().port);
  write("notes.txt", "Hello PDF printer \xC3\xA9\n");

  const Result printed = run("print --no-header -d pdfonly notes.txt", "", server);
  EXPECT_EQ(printed.status, 0) << printed.err;
  const fs::path out = cupsd.output_path("pdfonly");
  // The scheduler prints the job after it is sent: wait for the whole of it.
  for (int i = 0; i < 300 && read_all(out).find("%%EOF") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(read_all(out).rfind("%PDF-", 0), 0u) << cupsd.log();
  EXPECT_NE(pdf_text(out).find("Hello PDF printer \xC3\xA9"), std::string::npos) << pdf_text(out);
}

}  // namespace
}  // namespace lorvane::e2e
