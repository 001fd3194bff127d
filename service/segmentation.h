// Maximum-probability segmentation: of all ways to cut a text into dictionary words (a character
// that no word covers stands alone), the one whose words' corpus probabilities have the largest
// product. Pure: the dictionary words found in the text are given as spans.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace service {

struct WordSpan {
  size_t start = 0;   // in characters
  size_t length = 0;  // in characters, at least 1
  std::int64_t frequency = 0;
};

struct Piece {
  size_t start = 0;
  size_t length = 0;
  bool known = false;  // a dictionary word; otherwise a run of characters no word covers
};

// `spans`: the dictionary words among the substrings of a text of `characters` characters.
// Neighbouring unknown characters are joined into one piece.
std::vector<Piece> SegmentByProbability(size_t characters, const std::vector<WordSpan>& spans,
                                        std::int64_t totalFrequency);

}  // namespace service
