#include "service/lexicon_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "service/lexicon_files.h"
#include "service/sqlite_db.h"
#include "service/utf8.h"

namespace service {

namespace {

constexpr int kApplicationId = 0x51564B57;  // "QVKW"

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("cannot read " + path);
  return bytes;
}

// Parses each line of `text` (without its LF) with `parse` and hands what parses to `take`; counts
// every line in `rows` and the ones that do not parse (blank ones aside) in `skipped`, and reports
// the share of bytes done.
template <typename Parse, typename Take, typename OnProgress>
void ForEachLine(std::string_view text, Parse&& parse, Take&& take, ImportSummary& summary, OnProgress&& progress) {
  size_t at = 0, sinceReport = 0;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(at, end - at);
    ++summary.rows;
    if (const auto parsed = parse(line)) {
      take(*parsed);
    } else if (!line.empty() && line != "\r") {
      ++summary.skippedLines;
    }
    if (++sinceReport == 4096) {
      sinceReport = 0;
      progress(static_cast<double>(end) / text.size());
    }
    at = end + 1;
  }
}

struct Word {
  std::string_view text;
  std::int64_t frequency;
  std::string_view tag;
};

void SyncFile(const std::string& path, int flags) {
  const int fd = open(path.c_str(), flags);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Removes the temporary database unless the import got to its rename.
struct TemporaryFile {
  std::string path;
  bool kept = false;
  ~TemporaryFile() {
    if (kept) return;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    std::filesystem::remove(path + "-journal", ignored);
  }
};

}  // namespace

ImportSummary ImportLexicon(const std::string& dictPath, const std::string& idfPath, const std::string& dbPath,
                            ImportProgress& progress) {
  ImportSummary summary;
  // Shares of the whole import: reading the two files, then writing words and the gram index.
  constexpr double kRead = 0.25, kWords = 0.25, kGrams = 0.5;

  const std::string dictText = ReadWholeFile(dictPath);
  const std::string idfText = ReadWholeFile(idfPath);

  std::vector<Word> words;
  std::unordered_set<std::string_view> seen;
  ForEachLine(
      dictText, ParseDictLine,
      [&](const DictLine& parsed) {
        if (seen.insert(parsed.word).second) words.push_back({parsed.word, parsed.frequency, parsed.tag});
      },
      summary, [&](double share) { progress.Update(share * kRead / 2, summary.rows); });

  std::unordered_map<std::string_view, double> idf;
  ForEachLine(
      idfText, ParseIdfLine, [&](const IdfLine& parsed) { idf.emplace(parsed.word, parsed.idf); }, summary,
      [&](double share) { progress.Update(kRead / 2 + share * kRead / 2, summary.rows); });
  summary.words = words.size();
  summary.idfWords = idf.size();

  // Ids in order of frequency (most frequent first): every list of word ids in the gram index is then
  // already ranked, and a query reads the first N ids it meets.
  std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) {
    return a.frequency != b.frequency ? a.frequency > b.frequency : a.text < b.text;
  });

  const std::filesystem::path finalPath(dbPath);
  if (finalPath.has_parent_path()) std::filesystem::create_directories(finalPath.parent_path());
  TemporaryFile temporary{dbPath + ".importing-" + std::to_string(getpid())};
  std::filesystem::remove(temporary.path);
  {
    SqliteDb db(temporary.path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX);
    // The file is not the database until it is renamed: no journal needed, durability comes from the
    // sync before the rename.
    db.Exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA page_size=4096; PRAGMA cache_size=-65536;");
    db.Exec("BEGIN");
    db.Exec(
        "CREATE TABLE meta(key TEXT PRIMARY KEY, value) WITHOUT ROWID;"
        // rank: 1 + the number of words more frequent (equal frequencies share a rank).
        "CREATE TABLE words(id INTEGER PRIMARY KEY, word TEXT NOT NULL, frequency INTEGER NOT NULL,"
        " tag TEXT NOT NULL, idf REAL, rank INTEGER NOT NULL);"
        // IDF of words that are not in the dictionary.
        "CREATE TABLE idf_only(word TEXT PRIMARY KEY, idf REAL NOT NULL) WITHOUT ROWID;"
        // Every character and every pair of adjacent characters of each word, with the word's id.
        "CREATE TABLE grams(gram TEXT NOT NULL, id INTEGER NOT NULL, PRIMARY KEY(gram, id)) WITHOUT ROWID;"
        "CREATE TABLE gram_counts(gram TEXT PRIMARY KEY, words INTEGER NOT NULL) WITHOUT ROWID;");

    const double rowsToWrite = static_cast<double>(words.size());
    std::int64_t totalFrequency = 0;
    size_t maxCharacters = 0;
    {
      Statement insert(db, "INSERT INTO words(id, word, frequency, tag, idf, rank) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
      std::int64_t rank = 0;
      for (size_t i = 0; i < words.size(); ++i) {
        const Word& word = words[i];
        if (i == 0 || word.frequency != words[i - 1].frequency) rank = static_cast<std::int64_t>(i) + 1;
        insert.Reset().Bind(1, static_cast<std::int64_t>(i + 1)).Bind(2, word.text).Bind(3, word.frequency);
        insert.Bind(4, word.tag).Bind(6, rank);
        if (auto found = idf.find(word.text); found != idf.end()) {
          insert.Bind(5, found->second);
          idf.erase(found);
        }
        insert.Run();
        totalFrequency += word.frequency;
        maxCharacters = std::max(maxCharacters, Utf8Characters(word.text).size());
        ++summary.rows;
        if (i % 4096 == 0) progress.Update(kRead + kWords * i / rowsToWrite, summary.rows);
      }
      Statement insertIdf(db, "INSERT INTO idf_only(word, idf) VALUES(?1, ?2)");
      for (const auto& [word, value] : idf) {
        insertIdf.Reset().Bind(1, word).Bind(2, value).Run();
        ++summary.rows;
      }
    }
    db.Exec("CREATE UNIQUE INDEX words_by_word ON words(word)");

    // The gram index, written in key order so that the table is built by appending.
    struct Gram {
      std::string_view text;
      std::int64_t id;
    };
    std::vector<Gram> grams;
    grams.reserve(words.size() * 6);
    for (size_t i = 0; i < words.size(); ++i) {
      const auto characters = Utf8Characters(words[i].text);
      const auto id = static_cast<std::int64_t>(i + 1);
      for (size_t c = 0; c < characters.size(); ++c) {
        grams.push_back({characters[c], id});
        if (c + 1 < characters.size())
          grams.push_back({std::string_view(characters[c].data(), characters[c].size() + characters[c + 1].size()), id});
      }
    }
    std::sort(grams.begin(), grams.end(), [](const Gram& a, const Gram& b) {
      return a.text != b.text ? a.text < b.text : a.id < b.id;
    });
    grams.erase(std::unique(grams.begin(), grams.end(),
                            [](const Gram& a, const Gram& b) { return a.text == b.text && a.id == b.id; }),
                grams.end());
    {
      Statement insert(db, "INSERT INTO grams(gram, id) VALUES(?1, ?2)");
      Statement count(db, "INSERT INTO gram_counts(gram, words) VALUES(?1, ?2)");
      std::int64_t run = 0;
      for (size_t i = 0; i < grams.size(); ++i) {
        insert.Reset().Bind(1, grams[i].text).Bind(2, grams[i].id).Run();
        ++run;
        if (i + 1 == grams.size() || grams[i + 1].text != grams[i].text) {
          count.Reset().Bind(1, grams[i].text).Bind(2, run).Run();
          run = 0;
        }
        ++summary.rows;
        if (i % 8192 == 0) progress.Update(kRead + kWords + kGrams * i / grams.size(), summary.rows);
      }
    }

    Statement meta(db, "INSERT INTO meta(key, value) VALUES(?1, ?2)");
    meta.Reset().Bind(1, std::string_view("total_frequency")).Bind(2, totalFrequency).Run();
    meta.Reset().Bind(1, std::string_view("words")).Bind(2, static_cast<std::int64_t>(summary.words)).Run();
    meta.Reset().Bind(1, std::string_view("idf_words")).Bind(2, static_cast<std::int64_t>(summary.idfWords)).Run();
    meta.Reset().Bind(1, std::string_view("max_word_characters")).Bind(2, static_cast<std::int64_t>(maxCharacters)).Run();
    db.Exec(("PRAGMA application_id=" + std::to_string(kApplicationId) + "; PRAGMA user_version=" +
             std::to_string(kLexiconSchemaVersion))
                .c_str());
    progress.Update(1.0, summary.rows);
    db.Exec("COMMIT");
  }
  SyncFile(temporary.path, O_RDONLY);
  std::filesystem::rename(temporary.path, dbPath);
  temporary.kept = true;
  SyncFile(finalPath.has_parent_path() ? finalPath.parent_path().string() : ".", O_RDONLY | O_DIRECTORY);
  progress.Finish(summary.rows);
  return summary;
}

bool IsLexiconDatabase(const std::string& dbPath) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(dbPath, error)) return false;
  try {
    SqliteDb db(dbPath, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX);
    Statement application(db, "PRAGMA application_id");
    Statement version(db, "PRAGMA user_version");
    return application.Step() && application.Int(0) == kApplicationId && version.Step() &&
           version.Int(0) == kLexiconSchemaVersion;
  } catch (const SqliteError&) {
    return false;
  }
}

}  // namespace service
