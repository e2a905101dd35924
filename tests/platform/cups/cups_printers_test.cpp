#include <gtest/gtest.h>

#include <cups/cups.h>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cups/cups_devices.h"
#include "platform/cups/queue_format.h"
#include "platform/cups/test_cupsd.h"

namespace lorvane::platform {
namespace {

using testing::SilentServer;
using testing::TestCupsd;

using std::chrono::milliseconds;

// Far beyond what any bounded call may take; only a call that hangs reaches it.
constexpr auto hang_limit = std::chrono::seconds(60);

// A scheduler that does not answer is given up on at once in these tests.
CupsTimeouts short_wait(milliseconds silence_pause = std::chrono::seconds(10)) {
  return {milliseconds(200), silence_pause, milliseconds(10)};
}
constexpr std::size_t chunk = 64 * 1024;

bool write_text(DeviceStream& stream, const std::string& text) {
  return stream.write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Bytes that show where each chunk came from.
std::string job_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i / 4093) % 26);
  return bytes;
}

// Runs `call` on a thread of its own; when it has not returned within the hang limit, `unblock`
// frees it and the test fails.
template <typename Result>
Result within_limit(const std::function<Result()>& call, const std::function<void()>& unblock) {
  auto running = std::async(std::launch::async, call);
  if (running.wait_for(hang_limit) != std::future_status::ready) {
    ADD_FAILURE() << "the call did not come back";
    unblock();
  }
  return running.get();
}

bool wait_until(const std::function<bool()>& condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::string file_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The names are those of drivers that come with CUPS and its filters, and of typical others.
TEST(QueueFormatRule, WhatTheDriverPrintsDecidesRawOrPdf) {
  const std::vector<std::string> everything = {"application/octet-stream", "application/pdf",
                                               "application/vnd.cups-raw", "text/plain"};
  const struct {
    std::string model;
    std::uint32_t type;
    std::vector<std::string> formats;
    bool formats_known;
    QueueFormat expected;
  } cases[] = {
      {"Local Raw Printer", 0, everything, true, QueueFormat::raw},
      {"", 0, {}, false, QueueFormat::pdf},
      {"Epson 9-Pin Series", 0, everything, true, QueueFormat::raw},
      {"Epson 24-Pin Series", 0, everything, true, QueueFormat::raw},
      {"HP LaserJet Series PCL 4/5", 0, everything, true, QueueFormat::raw},
      {"Generic PCL Laser Printer", 0, everything, true, QueueFormat::raw},
      {"Epson LQ-570 ESC/P 2", 0, everything, true, QueueFormat::raw},
      {"Generic Dot-Matrix Printer", 0, {}, false, QueueFormat::raw},
      {"HP LaserJet Series PCL 6 CUPS", 0, everything, true, QueueFormat::pdf},
      {"HP Color LaserJet, pclxl", 0, everything, true, QueueFormat::pdf},
      {"HP OfficeJet, driverless, PCLm", 0, everything, true, QueueFormat::pdf},
      {"Epson ET-2750 Series, ESC/P-R", 0, everything, true, QueueFormat::pdf},
      {"Generic IPP Everywhere Printer", 0, everything, true, QueueFormat::pdf},
      {"Brother HL-L2350DW series - IPP Everywhere", 0, everything, true, QueueFormat::pdf},
      {"Generic CUPS-PDF Printer (w/ options)", 0, everything, true, QueueFormat::pdf},
      {"Generic PostScript Printer", 0, everything, true, QueueFormat::pdf},
      {"HP DeskJet Series", 0, everything, true, QueueFormat::pdf},
      // A text-only driver takes no PDF at all; a queue that takes no raw job wants PDF
      // whatever its driver.
      {"Generic Text-Only Printer",
       0,
       {"application/vnd.cups-raw", "text/plain"},
       true,
       QueueFormat::raw},
      {"Some Printer",
       0,
       {"application/octet-stream", "application/vnd.cups-raw"},
       true,
       QueueFormat::raw},
      {"Epson 9-Pin Series", 0, {"application/pdf", "image/urf"}, true, QueueFormat::pdf},
      {"Local Raw Printer", 0, {"APPLICATION/PDF", "image/pwg-raster"}, true, QueueFormat::pdf},
      // A fax queue or a class, whatever the driver's name says.
      {"HP LaserJet Series PCL 4/5", CUPS_PRINTER_FAX, everything, true, QueueFormat::pdf},
      {"Epson 9-Pin Series", CUPS_PRINTER_CLASS, everything, true, QueueFormat::pdf},
  };
  for (const auto& c : cases) {
    const QueueDescription queue{c.model, c.type, c.formats, c.formats_known};
    EXPECT_EQ(queue_format(queue), c.expected) << c.model;
  }
}

TEST(QueueFormatRule, DefaultMediaGivesTheSheetInPoints) {
  const struct {
    std::string media;
    double width;
    double height;
  } cases[] = {
      {"iso_a4_210x297mm", 595.28, 841.89},
      {"na_letter_8.5x11in", 612, 792},
      {"na_legal_8.5x14in", 612, 1008},
      {"Letter", 612, 792},
      {"A4", 595.28, 841.89},
      {"custom_label_100x50mm", 283.46, 141.73},
      {"", 0, 0},
      {"no-such-paper", 0, 0},
  };
  for (const auto& c : cases) {
    const PaperSize paper = media_paper(c.media);
    EXPECT_NEAR(paper.width, c.width, 0.01) << c.media;
    EXPECT_NEAR(paper.height, c.height, 0.01) << c.media;
    EXPECT_EQ(paper.known(), c.width > 0) << c.media;
  }
}

TEST(CupsPrinters, PortsWithoutASchedulerDoNotOpen) {
  CupsPrinters printers({"/nonexistent/lorvane-test-cups.sock"});
  for (const DeviceName port : {DeviceName::prn, DeviceName::lpt1, DeviceName::lpt2}) {
    EXPECT_EQ(printers.open(port), nullptr);
  }
  EXPECT_EQ(printers.open_queue("any", QueueFormat::raw), nullptr);
  EXPECT_TRUE(printers.queues().empty());
  EXPECT_EQ(printers.failure(), "the print server cannot be reached");
}

TEST(CupsPrinters, SerialPortsAndConsoleAreAbsentAndNulDiscards) {
  const auto backend = make_cups_device_backend();
  for (const DeviceName port : {DeviceName::com1, DeviceName::com2, DeviceName::com3,
                                DeviceName::com4, DeviceName::aux, DeviceName::con}) {
    EXPECT_EQ(backend->open(port), nullptr);
  }
  const auto nul = backend->open(DeviceName::nul);
  ASSERT_NE(nul, nullptr);
  EXPECT_TRUE(write_text(*nul, "x\f"));
  EXPECT_TRUE(nul->close());
}

// A scheduler that takes connections and never answers: the ports stay closed, the open comes
// back, and the next opens do not ask it again for the pause after silence.
TEST(CupsPrinters, ASchedulerThatNeverAnswersLeavesThePortsClosed) {
  const struct {
    milliseconds silence_pause;
    std::vector<DeviceName> then;
    bool asked_again;
  } cases[] = {{std::chrono::seconds(10), {DeviceName::lpt1, DeviceName::lpt2}, false},
               {milliseconds(0), {DeviceName::lpt1}, true}};
  for (const auto& c : cases) {
    SilentServer silent;
    CupsPrinters printers(silent.server(), short_wait(c.silence_pause));
    const auto open = [&](DeviceName port) {
      return within_limit<std::unique_ptr<DeviceStream>>([&] { return printers.open(port); },
                                                         [&] { silent.close(); });
    };
    EXPECT_EQ(open(DeviceName::prn), nullptr);
    EXPECT_GE(silent.new_connections(), 1);
    for (const DeviceName port : c.then) EXPECT_EQ(open(port), nullptr);
    EXPECT_EQ(silent.new_connections() > 0, c.asked_again) << c.silence_pause.count();
    EXPECT_EQ(printers.failure(), "the print server does not answer");
  }
}

// Each wait is told to the hook, which may give it up at once; the waits of the queue list asked
// in the background are not, and the caller never waits for it: the backend closes without
// waiting for an answer that never comes.
TEST(CupsPrinters, WaitsOnASilentSchedulerAreToldAndCanBeGivenUp) {
  SilentServer silent;
  std::vector<NetworkWait> told;
  {
    CupsPrinters printers(silent.server(),
                          {std::chrono::seconds(60), milliseconds(0), milliseconds(10)});
    printers.set_wait_hook([&told](const NetworkWait& wait) {
      told.push_back(wait);
      return false;
    });
    EXPECT_EQ(within_limit<std::unique_ptr<DeviceStream>>(
                  [&] { return printers.open(DeviceName::prn); }, [&] { silent.close(); }),
              nullptr);
    EXPECT_EQ(printers.failure(), "given up waiting for the print server");
    ASSERT_EQ(told.size(), 2u);
    EXPECT_FALSE(told[0].over);
    EXPECT_TRUE(told[1].over);
    told.clear();

    printers.ask_queues();
    EXPECT_TRUE(wait_until([&] { return silent.waiting_clients() > 0; }));
    EXPECT_FALSE(printers.queue_answer().has_value());
  }
  EXPECT_TRUE(told.empty());
}

class CupsScheduler : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TestCupsd::installed()) GTEST_SKIP() << "cupsd or lpadmin is not installed";
    cupsd = std::make_unique<TestCupsd>();
    ASSERT_TRUE(cupsd->running()) << cupsd->log();
    printers = std::make_unique<CupsPrinters>(cupsd->server());
  }

  std::unique_ptr<TestCupsd> cupsd;
  std::unique_ptr<CupsPrinters> printers;
};

// The queue list asked in the background comes as the one asked in the caller's thread.
TEST_F(CupsScheduler, TheQueueListAskedInTheBackgroundComes) {
  ASSERT_TRUE(cupsd->add_holding_queue("alpha"));
  ASSERT_TRUE(cupsd->add_pdf_queue("pdfonly"));
  printers->ask_queues();
  std::optional<QueueAnswer> answer;
  EXPECT_TRUE(wait_until([&] { return (answer = printers->queue_answer()).has_value(); }));
  ASSERT_TRUE(answer.has_value());
  const std::vector<PrinterQueue> queues = printers->queues();
  ASSERT_EQ(answer->queues.size(), queues.size());
  for (std::size_t i = 0; i < queues.size(); ++i) {
    EXPECT_EQ(answer->queues[i].name, queues[i].name);
    EXPECT_EQ(answer->queues[i].format, queues[i].format);
  }
  EXPECT_FALSE(printers->queue_answer().has_value());  // handed over once
}

// Without a default printer, PRN and LPT1 print nowhere and say so (never on the first queue by
// name); LPT2 still prints on the first queue that is not the default.
TEST_F(CupsScheduler, WithoutADefaultPrinterPrnAndLpt1SaySo) {
  ASSERT_TRUE(cupsd->add_holding_queue("alpha"));
  ASSERT_TRUE(cupsd->add_holding_queue("beta"));
  for (const DeviceName port : {DeviceName::prn, DeviceName::lpt1}) {
    EXPECT_EQ(printers->open(port), nullptr);
    EXPECT_EQ(printers->failure(), "there is no default printer");
  }
  const std::vector<PrinterQueue> queues = printers->queues();
  ASSERT_EQ(queues.size(), 2u);
  EXPECT_EQ(queues[0].port, 2);
  EXPECT_EQ(queues[1].port, 0);
  const auto job = printers->open(DeviceName::lpt2);
  ASSERT_NE(job, nullptr);
  EXPECT_TRUE(write_text(*job, "LPT2 line\r\n"));
  EXPECT_TRUE(job->close());
  EXPECT_EQ(cupsd->jobs("alpha").size(), 1u);
  EXPECT_TRUE(cupsd->jobs("beta").empty());
}

TEST_F(CupsScheduler, PortsPrintOnTheirQueuesAndJobsArriveWhole) {
  ASSERT_TRUE(cupsd->add_holding_queue("alpha"));
  ASSERT_TRUE(cupsd->add_holding_queue("beta"));
  ASSERT_TRUE(cupsd->admin("lpadmin", "-d beta"));

  // An open and close with nothing written, as the print menu does to test a port, makes no job.
  const auto probe = printers->open(DeviceName::prn);
  ASSERT_NE(probe, nullptr);
  EXPECT_TRUE(probe->close());
  EXPECT_TRUE(cupsd->jobs("beta").empty());

  const struct {
    DeviceName port;
    std::string queue;
    std::string bytes;
  } cases[] = {
      {DeviceName::prn, "beta", "\x1b@PRN line\r\n\f"},
      {DeviceName::lpt1, "beta", "LPT1 line\r\n\f"},
      {DeviceName::lpt2, "alpha", "LPT2 line\r\n\f"},
  };
  for (const auto& c : cases) {
    const auto before = cupsd->jobs(c.queue);
    const auto job = printers->open(c.port);
    ASSERT_NE(job, nullptr) << c.bytes;
    EXPECT_TRUE(write_text(*job, c.bytes.substr(0, 4)));
    EXPECT_TRUE(write_text(*job, c.bytes.substr(4)));
    EXPECT_TRUE(job->close());
    const auto after = cupsd->jobs(c.queue);
    ASSERT_EQ(after.size(), before.size() + 1) << c.bytes;
    EXPECT_EQ(cupsd->document(after.back()), c.bytes);
  }
}

// A queue whose driver takes only PDF: listed as wanting PDF with its default sheet, and a PDF
// job sent in pieces is printed whole; a raw queue beside it still takes raw jobs.
TEST_F(CupsScheduler, APdfJobReachesAPdfOnlyPrinterWhole) {
  ASSERT_TRUE(cupsd->add_pdf_queue("pdfonly"));
  ASSERT_TRUE(cupsd->add_holding_queue("raw"));

  const std::vector<PrinterQueue> queues = printers->queues();
  ASSERT_EQ(queues.size(), 2u);
  EXPECT_EQ(queues[0].name, "pdfonly");
  EXPECT_EQ(queues[0].format, QueueFormat::pdf);
  EXPECT_NEAR(queues[0].paper.width, 595.28, 0.01);
  EXPECT_NEAR(queues[0].paper.height, 841.89, 0.01);
  EXPECT_EQ(queues[1].name, "raw");
  EXPECT_EQ(queues[1].format, QueueFormat::raw);

  std::string pdf = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n" + job_bytes(3 * chunk + 17) + "\n%%EOF\n";
  pdf[100] = '\0';
  const auto job = printers->open_queue("pdfonly", QueueFormat::pdf);
  ASSERT_NE(job, nullptr);
  for (std::size_t at = 0; at < pdf.size(); at += chunk) {
    ASSERT_TRUE(write_text(*job, pdf.substr(at, chunk))) << at;
  }
  EXPECT_TRUE(job->close());
  const std::string printed = cupsd->output_path("pdfonly");
  EXPECT_TRUE(wait_until([&] { return file_text(printed).size() >= pdf.size(); })) << cupsd->log();
  EXPECT_TRUE(file_text(printed) == pdf);

  const std::string text = "\x1b@raw line\r\n\f";
  const auto raw = printers->open_queue("raw", QueueFormat::raw);
  ASSERT_NE(raw, nullptr);
  EXPECT_TRUE(write_text(*raw, text));
  EXPECT_TRUE(raw->close());
  const auto jobs = cupsd->jobs("raw");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(cupsd->document(jobs.front()), text);
}

TEST_F(CupsScheduler, AJobReachesTheSchedulerWhileItIsWritten) {
  ASSERT_TRUE(cupsd->add_holding_queue("big"));
  ASSERT_TRUE(cupsd->admin("lpadmin", "-d big"));
  const std::string bytes = job_bytes(8 * 1024 * 1024);
  const auto job = printers->open(DeviceName::prn);
  ASSERT_NE(job, nullptr);
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    ASSERT_TRUE(write_text(*job, bytes.substr(at, chunk))) << at;
  }
  // Most of it is at the scheduler before the job is closed: nothing is held back until then.
  EXPECT_TRUE(wait_until([&] { return cupsd->spooled_bytes() >= bytes.size() / 2; }))
      << cupsd->spooled_bytes();
  EXPECT_TRUE(job->close());
  const auto jobs = cupsd->jobs("big");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(cupsd->document(jobs.front()) == bytes);
}

TEST_F(CupsScheduler, AQueueThatRejectsJobsFailsThePortAndTheJob) {
  ASSERT_TRUE(cupsd->add_holding_queue("office"));
  ASSERT_TRUE(cupsd->admin("lpadmin", "-d office"));
  EXPECT_EQ(printers->open_queue("elsewhere", QueueFormat::raw), nullptr);
  ASSERT_NE(printers->open_queue("office", QueueFormat::raw), nullptr);

  ASSERT_TRUE(cupsd->admin("cupsreject", "office"));
  EXPECT_EQ(printers->open(DeviceName::prn), nullptr);
  EXPECT_EQ(printers->open_queue("office", QueueFormat::raw), nullptr);

  // Rejecting after the port was opened fails the job at its first write, and for good.
  ASSERT_TRUE(cupsd->admin("cupsaccept", "office"));
  const auto job = printers->open(DeviceName::prn);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(cupsd->admin("cupsreject", "office"));
  EXPECT_FALSE(write_text(*job, "first line\r\n"));
  // The scheduler's own words for it.
  EXPECT_NE(job->failure().find("accepting"), std::string::npos) << job->failure();
  EXPECT_FALSE(write_text(*job, "second line\r\n"));
  EXPECT_FALSE(job->close());
  EXPECT_TRUE(cupsd->jobs("office").empty());
}

TEST_F(CupsScheduler, QueuesAreListedWithTheirStatesReasonsAndPorts) {
  ASSERT_TRUE(cupsd->add_holding_queue("alpha"));
  ASSERT_TRUE(cupsd->admin("cupsdisable", "-r 'Out of paper' alpha"));
  ASSERT_TRUE(cupsd->admin("lpadmin", "-p beta -v file:///dev/null -E"));
  ASSERT_TRUE(cupsd->add_holding_queue("gamma"));
  ASSERT_TRUE(cupsd->admin("cupsreject", "-r 'Closed for the night' gamma"));
  ASSERT_TRUE(cupsd->admin("lpadmin", "-d beta"));

  const std::vector<PrinterQueue> queues = printers->queues();
  ASSERT_EQ(queues.size(), 3u);
  const struct {
    std::string name;
    QueueState state;
    std::string reason;
    std::uint8_t port;
  } expected[] = {
      {"alpha", QueueState::stopped, "Out of paper", 2},
      {"beta", QueueState::idle, "", 1},
      {"gamma", QueueState::not_accepting, "Closed for the night", 0},
  };
  for (std::size_t i = 0; i < queues.size(); ++i) {
    EXPECT_EQ(queues[i].name, expected[i].name);
    EXPECT_EQ(queues[i].state, expected[i].state) << queues[i].name;
    EXPECT_EQ(queues[i].reason, expected[i].reason) << queues[i].name;
    EXPECT_EQ(queues[i].port, expected[i].port) << queues[i].name;
  }

  // A queue is opened by its name in any case; one that takes no jobs, or none of that name,
  // says why.
  EXPECT_NE(printers->open_queue("BETA", QueueFormat::raw), nullptr);
  EXPECT_EQ(printers->open_queue("gamma", QueueFormat::raw), nullptr);
  EXPECT_EQ(printers->failure(), "not accepting jobs: Closed for the night");
  EXPECT_EQ(printers->open_queue("delta", QueueFormat::raw), nullptr);
  EXPECT_EQ(printers->failure(), "there is no printer of that name");
}

TEST_F(CupsScheduler, ASchedulerThatDiesMidJobFailsTheJob) {
  ASSERT_TRUE(cupsd->add_holding_queue("office"));
  ASSERT_TRUE(cupsd->admin("lpadmin", "-d office"));
  const std::string bytes = job_bytes(chunk);
  const auto job = printers->open(DeviceName::prn);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(write_text(*job, bytes));
  cupsd->kill_now();
  // What the system had already taken may still be accepted; the rest fails.
  bool failed = false;
  for (int i = 0; i < 1024 && !failed; ++i) failed = !write_text(*job, bytes);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(write_text(*job, bytes));
  EXPECT_FALSE(job->close());
}

TEST_F(CupsScheduler, ASchedulerThatStopsAnsweringMidJobFailsTheJob) {
  ASSERT_TRUE(cupsd->add_holding_queue("office"));
  ASSERT_TRUE(cupsd->admin("lpadmin", "-d office"));
  printers = std::make_unique<CupsPrinters>(cupsd->server(), short_wait());
  const std::string bytes = job_bytes(chunk);
  const auto job = printers->open(DeviceName::prn);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(write_text(*job, bytes));
  cupsd->freeze();
  const bool failed = within_limit<bool>(
      [&] {
        for (int i = 0; i < 4096; ++i) {
          if (!write_text(*job, bytes)) return true;
        }
        return false;
      },
      [&] { cupsd->thaw(); });
  EXPECT_TRUE(failed);
  cupsd->thaw();
  EXPECT_FALSE(job->close());
}

// A scheduler that pauses longer than a step took at most before (3 s) is waited for, the hook
// told of the wait and of its end; `lp` waits for it too.
TEST_F(CupsScheduler, ASchedulerThatPausesIsWaitedFor) {
  ASSERT_TRUE(cupsd->add_holding_queue("office"));
  ASSERT_TRUE(cupsd->admin("lpadmin", "-d office"));
  std::vector<NetworkWait> told;
  printers->set_wait_hook([&told](const NetworkWait& wait) {
    told.push_back(wait);
    return true;
  });
  const std::string bytes = "paused line\r\n";
  const auto job = printers->open(DeviceName::prn);
  ASSERT_NE(job, nullptr);
  ASSERT_TRUE(write_text(*job, bytes));
  told.clear();
  cupsd->freeze();
  std::thread thaw([&] {
    std::this_thread::sleep_for(milliseconds(3500));
    cupsd->thaw();
  });
  const bool closed = within_limit<bool>([&] { return job->close(); }, [&] { cupsd->thaw(); });
  thaw.join();
  EXPECT_TRUE(closed) << job->failure();
  ASSERT_GE(told.size(), 2u);
  EXPECT_FALSE(told.front().over);
  EXPECT_TRUE(told.back().over);
  const auto jobs = cupsd->jobs("office");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(cupsd->document(jobs.front()), bytes);
}

}  // namespace
}  // namespace lorvane::platform
