// Random texts of every kind the formatter meets (ASCII words, blanks, tabs, line and form
// feeds, controls, box characters, letters and marks beyond ASCII, wide characters, invalid and
// cut UTF-8), under random settings and block edges, formatted by both versions: every byte
// printed must be the same. Usage: compare ROUNDS SEED.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "compare.h"

// The defaults are 20000 rounds and seed 1; atoi gives 0 for text that is not a number, so that
// runs zero rounds.
int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 20000;
  std::mt19937 random(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 1);
  // Returns 0 to below-1 by taking the remainder, so below must be above zero.
  const auto pick = [&](int below) { return static_cast<int>(random() % below); };
  // Texts are built from these fragments; several are more than one byte long, so the cuts chosen
  // below can fall inside one.
  static const char* const pieces[] = {"a",
                                       "b",
                                       "word ",
                                       "the ",
                                       "1",
                                       "  ",
                                       "\t",
                                       "\n",
                                       "\n\n",
                                       ",",
                                       ".",
                                       "-",
                                       "_",
                                       "{",
                                       "~",
                                       "\x7F",
                                       "\f",
                                       "\r",
                                       "\x07",
                                       "\x1B",
                                       "\xC3\xA9",
                                       "\xC3\xBD",
                                       "\xE2\x95\x90",
                                       "\xE2\x94\x80",
                                       "\xE2\x95\x91",
                                       "\xE6\x97\xA5",
                                       "\xF0\x9F\x98\x80",
                                       "\xCC\x81",
                                       "\xE0\xB5\x8D",
                                       "\xE0\xB4\x95",
                                       "\xD0\x9F",
                                       "\xC2\xA0",
                                       "\xC2\x85",
                                       "\xC2\xA9",
                                       "\xFF",
                                       "\xC3",
                                       "\xE2\x82",
                                       "\xCD",
                                       "\xC4",
                                       "\x82",
                                       "\xB3",
                                       "\xA9",
                                       "\xED\xA0\x80",
                                       "\xEF\xBB\xBF",
                                       "\xE2\x80\x8B"};
  // Counted from the array itself, so adding a piece needs no other change.
  constexpr int piece_count = sizeof pieces / sizeof *pieces;
  int differing = 0;
  for (int round = 0; round < rounds; ++round) {
    static const int rights[] = {0, 10, 19, 20, 21, 25, 40, 80};
    static const int encodings[] = {1, 2, 3};  // UTF-8, code page 437, Latin-1
    Settings s{};
    // A left margin in about one round in three, then 0 to 11; otherwise 0.
    s.left = pick(3) == 0 ? pick(12) : 0;
    s.right = rights[pick(8)];
    s.numbers = pick(5) == 0;
    s.box = pick(3) == 0;
    s.mode = pick(4);
    s.smart = pick(2);
    s.strip = pick(4) == 0;
    s.filter = pick(2);
    s.trim = pick(4) == 0;
    // 0 in about two rounds in three, otherwise 10 to 59.
    s.lines = pick(3) == 0 ? 10 + pick(50) : 0;
    s.encoding = encodings[pick(3)];
    s.characters = pick(2);
    s.blank_box = pick(3) == 0;
    std::string text;
    // Up to 399 items: about one in ten is a run of 1 to 30 copies of a, b or c, the rest are
    // pieces; pick(400) may give 0 and an empty text.
    for (int count = pick(400); count > 0; --count) {
      if (pick(10) == 0) {
        text += std::string(1 + pick(30), static_cast<char>('a' + pick(3)));
      } else {
        text += pieces[pick(piece_count)];
      }
    }
    std::vector<std::size_t> cuts;
    const int size = static_cast<int>(text.size());
    // In a quarter of rounds there are 0 to size cuts, otherwise 0 to 3; the size check keeps pick
    // from being asked for pick(0). Cuts may repeat or be 0.
    for (int count = pick(4) == 0 ? pick(size + 1) : pick(4); count > 0 && size > 0; --count) {
      cuts.push_back(static_cast<std::size_t>(pick(size)));
    }
    // Sorted because the runner walks the cuts in order and skips any that do not move past the
    // previous one.
    std::sort(cuts.begin(), cuts.end());
    // Because of the && short circuit, differing is counted only when the outputs differ, and only
    // the first five differing rounds are printed.
    if (format_before(s, text, cuts) != format_now(s, text, cuts) && ++differing <= 5) {
      std::printf("round %d differs (encoding %d, characters %d, box %d, right %d)\n", round,
                  s.encoding, s.characters, s.box, s.right);
    }
  }
  std::printf("%d rounds, %d differ\n", rounds, differing);
  // The exit status is 1 if any round differed.
  return differing == 0 ? 0 : 1;
}
