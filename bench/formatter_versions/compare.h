#pragma once
// What the two versions of the formatter are asked: the settings that change its rules.

#include <cstddef>
#include <string>
#include <vector>

struct Settings {
  int left, right, numbers, box, mode, smart, strip, filter, trim, lines, encoding, characters,
      blank_box;
};

// The text formatted in blocks that end at `cuts`, by the earlier and by the present sources.
std::string format_before(const Settings&, const std::string&, const std::vector<std::size_t>&);
std::string format_now(const Settings&, const std::string&, const std::vector<std::size_t>&);
