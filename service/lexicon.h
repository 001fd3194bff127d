// Read-only look-ups in the lexicon database. One Lexicon is one connection with its prepared
// statements: a worker thread keeps its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "service/sqlite_db.h"

namespace service {

struct WordStats {
  std::string word;  // UTF-8
  std::int64_t frequency = 0;
  std::string tag;
  std::optional<double> idf;
  std::int64_t rank = 0;
};

struct RelatedWords {
  std::int64_t total = 0;         // dictionary words that contain the keyword, the keyword not counted
  std::vector<WordStats> ranked;  // the most frequent of them, most frequent first
};

class Lexicon {
 public:
  explicit Lexicon(const std::string& dbPath);

  std::optional<WordStats> Find(std::string_view word);
  // IDF of a word that only the IDF list has.
  std::optional<double> IdfOnly(std::string_view word);
  RelatedWords Related(std::string_view keyword, int limit);

  std::int64_t totalFrequency() const { return totalFrequency_; }
  std::int64_t wordCount() const { return wordCount_; }
  std::int64_t idfWordCount() const { return idfWordCount_; }
  size_t maxWordCharacters() const { return maxWordCharacters_; }

 private:
  SqliteDb db_;
  Statement find_, idfOnly_, gramCount_, relatedByGram_, countByGram_;
  std::int64_t totalFrequency_ = 0, wordCount_ = 0, idfWordCount_ = 0;
  size_t maxWordCharacters_ = 0;
};

}  // namespace service
