// `lorvane print` run as a shell runs it: no terminal, no TERM, output redirected, a fresh
// configuration directory, and no print server to be found.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "e2e/tmux_session.h"
#include "platform/cups/test_cupsd.h"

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
      {"print", 2, "lorvane: print needs at least one file\nUsage: lorvane"},
      {"print --right 10 --left 5 notes.txt", 2, "lorvane: the right margin (10) must be"},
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
  }

  write("kept.pdf", "old");
  EXPECT_EQ(run("print -o kept.pdf missing.txt").status, 1);
  EXPECT_EQ(read_all(fs::path(directory) / "kept.pdf"), "old");
}

// A command ended by a signal leaves none of the files it made for a while: standard input
// kept while it is still being read, and a PDF being made beside the file it is to replace.
TEST_F(PrintCommandTest, AnInterruptedCommandLeavesNoFilesBehind) {
  ASSERT_FALSE(directory.empty());
  fs::create_directory(fs::path(directory) / "tmp");
  std::string big;
  for (int line = 0; big.size() < 20'000'000; ++line) big += "line " + std::to_string(line) + "\n";
  write("big.txt", big);
  write("old.pdf", "old");
  const std::string env =
      "env -u TERM TMPDIR=tmp HOME=. XDG_CONFIG_HOME=config CUPS_SERVER=127.0.0.1:1 " +
      shell_quote(LORVANE_PROGRAM);
  // Killed while it reads a pipe that stays open, then while it makes the PDF.
  const std::string script =
      "cd " + shell_quote(directory) + " && { sleep 5 | " + env +
      " print -o piped.prn - & pid=$!; sleep 1; kill -TERM $pid; wait $pid; echo $? >piped; } "
      "&& { " +
      env +
      " print -o old.pdf big.txt & pid=$!; "
      "for i in $(seq 300); do [ -e old.pdf.part ] && break; sleep 0.05; done; "
      "kill -TERM $pid; wait $pid; echo $? >made; }";
  ASSERT_EQ(std::system(("bash -c " + shell_quote(script)).c_str()), 0);
  EXPECT_EQ(read_all(fs::path(directory) / "piped"), "143\n");  // ended by SIGTERM
  EXPECT_EQ(read_all(fs::path(directory) / "made"), "143\n");
  EXPECT_TRUE(fs::is_empty(fs::path(directory) / "tmp"));
  EXPECT_FALSE(fs::exists(fs::path(directory) / "old.pdf.part"));
  EXPECT_EQ(read_all(fs::path(directory) / "old.pdf"), "old");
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
