#pragma once
// What a shell command (pdfinfo, pdftotext, pdftoppm) writes to its standard output.

#include <array>
#include <cstdio>
#include <string>

namespace lorvane::print::testing {

inline std::string command_output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
    out.append(buffer.data(), got);
  }
  pclose(pipe);
  return out;
}

}  // namespace lorvane::print::testing
