/*
 * Checks the scripted TestMachine. Keys queued with press and type come out one per read_key, and
 * running out of keys throws. Mouse holds, sleeps and the clock all run on virtual time. Start
 * runs a program that blocks in read_key until settle lets it carry on. Destroying the machine
 * must work with a device still open and with a program still waiting.
 */
#include "platform/test_machine/test_machine.h"

#include <gtest/gtest.h>

#include <memory>

namespace lorvane::platform {
namespace {

TEST(TestMachine, ScriptedKeysArriveOneAtATimeWhenTheProgramWaits) {
  TestMachine machine;
  machine.press("Alt-P");
  machine.type("ab");
  EXPECT_FALSE(machine.key_waiting());  // untimed steps wait for the program to wait
  // The code's high byte is the scan code and its low byte the character: 'a' gives 0x1E61, and
  // Alt-P gives 0x1900 with no character.
  EXPECT_EQ(machine.read_key(), 0x1900);
  EXPECT_EQ(machine.read_key(), 0x1E61);
  EXPECT_EQ(machine.read_key(), 0x3062);
  EXPECT_THROW(machine.read_key(), InputExhausted);
}

TEST(TestMachine, EndsWithADeviceStillOpen) {
  auto machine = std::make_unique<TestMachine>();
  DosHandle handle = 0;
  ASSERT_EQ(machine->dos().open("PRN", OpenMode::write, handle), dos_error::none);
  machine.reset();  // the open job closes while its device is still there
}

TEST(TestMachine, HeldButtonIsReleasedAfterVirtualTime) {
  TestMachine machine;
  machine.mouse().reset();
  // Row 5, column 13 reads back at 8 units per cell: 13 × 8 = 104 and 5 × 8 = 40. The button is
  // still down after 200 ms and up after 300 ms.
  machine.hold(5, 13, 0, 30);
  machine.idle();
  EXPECT_EQ(machine.mouse().status().buttons, 1);
  EXPECT_EQ(machine.mouse().status().x, 104);
  EXPECT_EQ(machine.mouse().status().y, 40);
  machine.sleep(std::chrono::milliseconds(200));
  EXPECT_EQ(machine.mouse().status().buttons, 1);
  machine.sleep(std::chrono::milliseconds(100));
  EXPECT_EQ(machine.mouse().status().buttons, 0);
}

TEST(TestMachine, ClockRunsInVirtualTime) {
  TestMachineOptions options;
  // 23:59:59.95 plus 100 ms crosses midnight to 00:00:00.05, so the date must roll over too.
  options.time = {23, 59, 59, 95};
  TestMachine machine(options);
  machine.sleep(std::chrono::milliseconds(100));
  const DosTime time = machine.time_of_day();
  EXPECT_EQ(time.hour, 0);
  EXPECT_EQ(time.second, 0);
  EXPECT_EQ(time.hundredths, 5);
  EXPECT_EQ(machine.date().day, 14);
}

TEST(TestMachine, ScenarioRunsUntilTheProgramWaitsAndThenOn) {
  TestMachine machine;
  int keys_seen = 0;
  machine.start([&] {
    for (;;) {
      const KeyCode code = machine.read_key();
      machine.video().at(0, keys_seen++).ch = key_char(code);
      if (code == key::escape) return;
    }
  });
  EXPECT_FALSE(machine.program_finished());
  machine.type("hi");
  // Runs the program until it is waiting for a key again.
  machine.settle();
  EXPECT_EQ(machine.text(0, 0, 2), "hi");
  machine.press("Esc");
  machine.settle();
  EXPECT_TRUE(machine.program_finished());
}

TEST(TestMachine, AProgramStillWaitingIsStoppedWithTheMachine) {
  auto machine = std::make_unique<TestMachine>();
  machine->start([&] { machine->read_key(); });
  EXPECT_FALSE(machine->program_finished());
  // Destroying the machine has to release the program that is blocked in read_key.
  machine.reset();  // must not hang
}

}  // namespace
}  // namespace lorvane::platform
