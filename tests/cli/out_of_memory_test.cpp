// Out of memory ends the program with a line that says so, after what it held is released.

#include "cli/out_of_memory.h"

#include <gtest/gtest.h>

#include <new>
#include <sstream>

namespace lorvane::cli {
namespace {

// Stands for the terminal machine, which restores the terminal as it goes.
struct Held {
  std::ostream& err;
  ~Held() { err << "terminal restored\n"; }
};

TEST(OutOfMemoryTest, IsToldOnceWhatTheRunHeldIsReleased) {
  std::ostringstream err;
  const int status = exit_status_of(
      [&]() -> int {
        const Held held{err};
        throw std::bad_alloc();
      },
      err);
  EXPECT_EQ(status, exit_out_of_memory);
  EXPECT_NE(status, 0);
  EXPECT_EQ(err.str(), "terminal restored\nlorvane: out of memory\n");

  std::ostringstream quiet;
  EXPECT_EQ(exit_status_of([] { return 3; }, quiet), 3);
  EXPECT_EQ(quiet.str(), "");
}

}  // namespace
}  // namespace lorvane::cli
