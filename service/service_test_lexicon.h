// Lexicon databases for the service's tests: a small one made from a fixture written here, and the
// real one imported from the jieba files (once per test program).
#pragma once

#include <string>

namespace service::testing {

// Folder holding dict.txt and idf.txt of the small fixture lexicon (written on first use).
const std::string& SmallLexiconDir();
// The small lexicon's database, imported on first use.
const std::string& SmallDatabase();
// The real lexicon's database; empty when the jieba files are not installed.
const std::string& JiebaDatabase();
// A fresh folder under the system's temporary folder, for this test program.
std::string TemporaryFolder(const std::string& name);

}  // namespace service::testing
