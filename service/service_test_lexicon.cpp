/*
 * Writes a small fixture lexicon to a per-process temporary folder and imports it, or the
 * installed full lexicon, into SQLite databases for the service tests. Each builder runs once per
 * program through a function-local static, so later calls return the same path without importing
 * again.
 */
#include "service/service_test_lexicon.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "service/lexicon_import.h"

namespace service::testing {

namespace {
// Real figures of a few words, so the small pages read like the real ones; a malformed line and a
// repeated word as the real files have them.
constexpr const char* kDict =
    "的 318825 uj\n"
    "手机 4789 n\n"
    "手机游戏 53 n\n"
    "手机号 39 n\n"
    "游戏 9155 n\n"
    "大全 130 ad\n"
    "推荐 3823 v\n"
    "手 28466 n\n"
    "机 6937 n\n"
    "游 1286 v\n"
    "戏 1064 n\n"
    "B超 3 n\n"
    "B超 3 n\n"
    "not-a-number x n\n"
    "AT&T 3 nz\n";
constexpr const char* kIdf =
    "手机 6.17\n"
    "手机游戏 11.60\n"
    "卢巴 12.11\n"
    "游戏 5.26\n";

void WriteFile(const std::filesystem::path& path, const char* text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}
}  // namespace

std::string TemporaryFolder(const std::string& name) {
  // Everything of this test program under one folder, removed when the program ends.
  static const struct Root {
    // The process id in the name keeps test programs that run at the same time out of each other's
    // files.
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("quorvane-service-test-" + std::to_string(getpid()));
    // Runs at program exit; errors are ignored because nothing can act on them then.
    ~Root() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } root;
  const auto folder = root.path / name;
  // Removing first means every call hands back an empty folder, even for a name used before.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

const std::string& SmallLexiconDir() {
  static const std::string dir = [] {
    const std::string folder = TemporaryFolder("small-lexicon");
    WriteFile(std::filesystem::path(folder) / "dict.txt", kDict);
    WriteFile(std::filesystem::path(folder) / "idf.txt", kIdf);
    return folder;
  }();
  return dir;
}

const std::string& SmallDatabase() {
  static const std::string db = [] {
    const std::string path = TemporaryFolder("small-db") + "/keywords.sqlite";
    SilentProgress quiet;
    ImportLexicon(SmallLexiconDir() + "/dict.txt", SmallLexiconDir() + "/idf.txt", path, quiet);
    return path;
  }();
  return db;
}

const std::string& JiebaDatabase() {
  static const std::string db = []() -> std::string {
    const std::string dir = "/usr/lib/python3/dist-packages/jieba";
    // An empty path when the full dictionary is not installed, so callers can tell and skip.
    if (!std::filesystem::exists(dir + "/dict.txt")) return {};
    const std::string path = TemporaryFolder("jieba-db") + "/keywords.sqlite";
    SilentProgress quiet;
    ImportLexicon(dir + "/dict.txt", dir + "/analyse/idf.txt", path, quiet);
    return path;
  }();
  return db;
}

}  // namespace service::testing
