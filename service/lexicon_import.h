// Builds the lexicon database from the dictionary and the IDF list. The database is written to a
// temporary file next to `dbPath` inside one transaction and renamed over `dbPath` only when whole,
// so an import cut off at any point leaves no database and the next start imports again.
#pragma once

#include <cstdint>
#include <string>

#include "service/import_progress.h"

namespace service {

// Marks a database written by this importer, and the version of its tables.
constexpr int kLexiconSchemaVersion = 1;

struct ImportSummary {
  std::uint64_t words = 0;         // distinct dictionary words
  std::uint64_t idfWords = 0;      // distinct words of the IDF list
  std::uint64_t skippedLines = 0;  // lines of either file that did not parse
  std::uint64_t rows = 0;          // lines read and rows written
};

// Throws std::runtime_error when a file cannot be read or the database cannot be written; the
// temporary file is removed then.
ImportSummary ImportLexicon(const std::string& dictPath, const std::string& idfPath, const std::string& dbPath,
                            ImportProgress& progress);

// True when `dbPath` holds a whole lexicon database of this version.
bool IsLexiconDatabase(const std::string& dbPath);

}  // namespace service
