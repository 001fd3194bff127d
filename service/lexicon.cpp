/*
 * Answers read-only look-ups against the lexicon's SQLite database. The constructor opens the
 * connection, prepares five statements once and reads the totals from the meta table. Each call
 * then resets, rebinds and steps one of these shared statements, so calls on one Lexicon must not
 * overlap. Related narrows the search for containing words through a table of character grams
 * before checking the whole keyword.
 */
#include "service/lexicon.h"

#include <stdexcept>

#include "service/utf8.h"

namespace service {

namespace {
// The column order matches ReadWord's indexes 0 to 4.
constexpr const char* kWordColumns = "w.word, w.frequency, w.tag, w.idf, w.rank";

WordStats ReadWord(const Statement& row) {
  WordStats stats{row.Text(0), row.Int(1), row.Text(2), std::nullopt, row.Int(4)};
  // A NULL idf column becomes an empty optional.
  if (!row.IsNull(3)) stats.idf = row.Real(3);
  return stats;
}

std::string Sql(const std::string& before, const std::string& after) { return before + kWordColumns + after; }
}  // namespace

// With NOMUTEX, SQLite does not serialize use of this connection, so each thread needs its own
// Lexicon.
Lexicon::Lexicon(const std::string& dbPath)
    : db_(dbPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX),
      find_(db_, Sql("SELECT ", " FROM words w WHERE w.word = ?1").c_str()),
      idfOnly_(db_, "SELECT idf FROM idf_only WHERE word = ?1"),
      gramCount_(db_, "SELECT words FROM gram_counts WHERE gram = ?1"),
      // The gram's list of word ids is in order of frequency: the first `limit` words that really
      // contain the keyword are the most frequent ones.
      relatedByGram_(db_, Sql("SELECT ", " FROM grams g JOIN words w ON w.id = g.id"
                                         " WHERE g.gram = ?1 AND instr(w.word, ?2) > 0 AND w.word <> ?2"
                                         " ORDER BY g.id LIMIT ?3").c_str()),
      countByGram_(db_, "SELECT count(*) FROM grams g JOIN words w ON w.id = g.id"
                        " WHERE g.gram = ?1 AND instr(w.word, ?2) > 0 AND w.word <> ?2") {
  // Beyond the read-only open, this makes the connection reject any statement that would write.
  db_.Exec("PRAGMA query_only=1");
  Statement meta(db_, "SELECT key, value FROM meta");
  // Unknown keys are ignored, and a missing key leaves its figure at 0. A max_word_characters of 0
  // makes the keyword page find no substrings.
  while (meta.Step()) {
    const std::string key = meta.Text(0);
    if (key == "total_frequency") totalFrequency_ = meta.Int(1);
    if (key == "words") wordCount_ = meta.Int(1);
    if (key == "idf_words") idfWordCount_ = meta.Int(1);
    if (key == "max_word_characters") maxWordCharacters_ = static_cast<size_t>(meta.Int(1));
  }
  // Throwing here ensures every later division by totalFrequency sees a positive number.
  if (totalFrequency_ <= 0 || wordCount_ <= 0) throw std::runtime_error(dbPath + " holds no lexicon");
}

std::optional<WordStats> Lexicon::Find(std::string_view word) {
  // Reset clears the previous call's step before the new word is bound.
  find_.Reset().Bind(1, word);
  if (!find_.Step()) return std::nullopt;
  return ReadWord(find_);
}

std::optional<double> Lexicon::IdfOnly(std::string_view word) {
  idfOnly_.Reset().Bind(1, word);
  if (!idfOnly_.Step()) return std::nullopt;
  return idfOnly_.Real(0);
}

RelatedWords Lexicon::Related(std::string_view keyword, int limit) {
  RelatedWords related;
  const auto characters = Utf8Characters(keyword);
  if (characters.empty()) return related;
  // The rarest gram of the keyword: a single character for a one-character keyword, otherwise the
  // pair of adjacent characters that the fewest words hold.
  std::string_view rarest;
  std::int64_t fewest = -1;
  // Keeps the gram with the smallest word count. A gram absent from gram_counts counts as 0.
  const auto consider = [&](std::string_view gram) {
    gramCount_.Reset().Bind(1, gram);
    const std::int64_t count = gramCount_.Step() ? gramCount_.Int(0) : 0;
    if (fewest < 0 || count < fewest) {
      fewest = count;
      rarest = gram;
    }
  };
  if (characters.size() == 1) {
    consider(characters[0]);
  } else {
    // Worked example: for "中华人民" the grams are "中华", "华人" and "人民". The loop stops as soon as one
    // gram has a count of 0, because then no word can contain the keyword.
    for (size_t c = 0; c + 1 < characters.size() && fewest != 0; ++c)
      consider(std::string_view(characters[c].data(), characters[c].size() + characters[c + 1].size()));
  }
  if (fewest <= 0) return related;

  // The gram only narrows the candidates. instr checks that the whole keyword really occurs, and
  // the <> condition excludes the keyword itself.
  relatedByGram_.Reset().Bind(1, rarest).Bind(2, keyword).Bind(3, static_cast<std::int64_t>(limit));
  while (relatedByGram_.Step()) related.ranked.push_back(ReadWord(relatedByGram_));
  // Fewer rows than the limit means every match was fetched, so the count query is skipped. With a
  // limit of 50, 30 rows give a total of 30, while exactly 50 rows run countByGram_.
  if (static_cast<int>(related.ranked.size()) < limit) {
    related.total = static_cast<std::int64_t>(related.ranked.size());
  } else {
    countByGram_.Reset().Bind(1, rarest).Bind(2, keyword);
    related.total = countByGram_.Step() ? countByGram_.Int(0) : 0;
  }
  return related;
}

}  // namespace service
