/*
 * Gives each DOS service test a Dos built over two fresh temporary directories, plus helpers that
 * read a whole file, create and write one, and collect a search's entries as NAME:attr strings.
 */
#pragma once
// A DOS over two temporary drives, C: and D:, with C: current.

#include <gtest/gtest.h>

#include <string>

#include "platform/dos/dos.h"
#include "platform/dos/dos_test_support.h"

namespace lorvane::platform::testing {

class DosFixture : public ::testing::Test {
 protected:
  DosFixture() : dos({{'C', c.str(), ""}, {'D', d.str(), ""}}, 2, devices) {}

  std::string read_all(std::string_view path) {
    DosHandle handle = 0;
    if (dos.open(path, OpenMode::read, handle) != dos_error::none) return "<not opened>";
    std::string bytes(4096, '\0');
    std::size_t done = 0;
    dos.read(handle, bytes.data(), bytes.size(), done);
    dos.close(handle);
    bytes.resize(done);
    return bytes;
  }

  DosError write_new(std::string_view path, const std::string& bytes) {
    DosHandle handle = 0;
    if (const DosError error = dos.create(path, 0, handle); error != dos_error::none) return error;
    std::size_t done = 0;
    const DosError error = dos.write(handle, bytes.data(), bytes.size(), done);
    dos.close(handle);
    return error;
  }

  // Every entry a search gives, as "NAME:attr".
  std::vector<std::string> search(std::string_view pattern, std::uint8_t mask,
                                  DosError* first_error = nullptr) {
    std::vector<std::string> found;
    FindData data;
    DosError error = dos.find_first(pattern, mask, data);
    if (first_error != nullptr) *first_error = error;
    while (error == dos_error::none) {
      found.push_back(data.name + ":" + std::to_string(data.attr));
      error = dos.find_next(data);
    }
    return found;
  }

  // The temporary directories and device backend are declared before dos because members are built
  // in declaration order and the Dos constructor reads c.str(), d.str() and devices; dos is also
  // destroyed first, before the directories are removed.
  TempDir c;
  TempDir d;
  CaptureDevices devices;
  Dos dos;
};

}  // namespace lorvane::platform::testing
