#include "platform/dos/devices.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lorvane::platform {
namespace {

TEST(QueueNamed, WhichTypedNamesStandForAQueue) {
  const std::string long_a = std::string(40, 'a') + "-first-floor";
  const std::string long_b = std::string(39, 'b') + "x-one";
  const std::string long_b2 = std::string(39, 'b') + "x-two";
  std::vector<PrinterQueue> queues;
  for (const std::string& name :
       {std::string("office"), std::string("Laser-2"), std::string("lpt1"), long_a, long_b, long_b2,
        std::string("office-annex")}) {
    queues.push_back({name, QueueState::idle, "", 0, QueueFormat::raw, {}});
  }
  const struct {
    std::string typed;
    const char* queue;  // null: no queue
  } cases[] = {
      {"office", "office"},
      {"OFFICE", "office"},  // the print server ignores case too
      {"laser-2", "Laser-2"},
      {"offic", nullptr},  // a shorter name is not a prefix match
      {"office.txt", nullptr},
      {"C:\\office", nullptr},
      {"", nullptr},
      {"LPT1", nullptr},  // DOS device names keep their meaning
      {"lpt1.prn", nullptr},
      // At the full 40 characters a name stands for the one queue that begins with it.
      {std::string(40, 'A'), long_a.c_str()},
      {std::string(39, 'b') + "x", nullptr},  // two queues begin with it
      {std::string(39, 'a'), nullptr},
  };
  for (const auto& c : cases) {
    const PrinterQueue* found = queue_named(queues, c.typed, 40);
    if (c.queue == nullptr) {
      EXPECT_EQ(found, nullptr) << c.typed << " gave " << found->name;
    } else {
      ASSERT_NE(found, nullptr) << c.typed;
      EXPECT_EQ(found->name, c.queue) << c.typed;
    }
  }
}

}  // namespace
}  // namespace lorvane::platform
