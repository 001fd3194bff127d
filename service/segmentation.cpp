#include "service/segmentation.h"

#include <cmath>
#include <limits>

namespace service {

std::vector<Piece> SegmentByProbability(size_t characters, const std::vector<WordSpan>& spans,
                                        std::int64_t totalFrequency) {
  const double logTotal = std::log(static_cast<double>(totalFrequency > 1 ? totalFrequency : 1));
  // A character no word covers counts as a word seen once.
  const double unknownScore = -logTotal;
  std::vector<std::vector<const WordSpan*>> startingAt(characters);
  for (const WordSpan& span : spans)
    if (span.length > 0 && span.start + span.length <= characters) startingAt[span.start].push_back(&span);

  // best[i]: the largest log-probability of a segmentation of the text from character i on.
  std::vector<double> best(characters + 1, 0.0);
  std::vector<size_t> length(characters + 1, 1);
  std::vector<bool> known(characters + 1, false);
  for (size_t i = characters; i-- > 0;) {
    best[i] = unknownScore + best[i + 1];
    length[i] = 1;
    known[i] = false;
    for (const WordSpan* span : startingAt[i]) {
      const double score =
          std::log(static_cast<double>(span->frequency > 1 ? span->frequency : 1)) - logTotal + best[i + span->length];
      // On a tie the longer word wins.
      if (score > best[i] || (score == best[i] && span->length > length[i])) {
        best[i] = score;
        length[i] = span->length;
        known[i] = true;
      }
    }
  }

  std::vector<Piece> pieces;
  for (size_t i = 0; i < characters; i += length[i]) {
    if (!known[i] && !pieces.empty() && !pieces.back().known) {
      pieces.back().length += length[i];
    } else {
      pieces.push_back({i, length[i], known[i]});
    }
  }
  return pieces;
}

}  // namespace service
