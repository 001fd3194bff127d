// quorvane-service: the keyword-statistics service the tool asks. On first start it imports the
// lexicon (dictionary and IDF list) into its database; later starts open that database read-only.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "service/http_server.h"
#include "service/lexicon.h"
#include "service/lexicon_import.h"

int main(int argc, char** argv) {
  CLI::App app{"Quorvane keyword-statistics service: /word/<keyword>.html pages from the jieba lexicon"};
  service::ServerOptions options;
  std::string db = "build/service/keywords.sqlite";
  // Folder of the jieba package, which holds dict.txt and its IDF list.
  std::string lexiconDir = "/usr/lib/python3/dist-packages/jieba";
  int requestTimeoutMs = 5000, writeTimeoutMs = 10000;
  size_t cacheMb = 64;
  bool importOnly = false;
  app.add_option("--host", options.host, "address to listen on (0.0.0.0: every interface)")->capture_default_str();
  app.add_option("--port", options.port, "port to listen on (0: any free port, printed at start)")->capture_default_str();
  app.add_option("--db", db, "the lexicon database; imported on first start")->capture_default_str();
  app.add_option("--lexicon-dir", lexiconDir, "folder holding dict.txt and analyse/idf.txt (or idf.txt)")
      ->capture_default_str();
  app.add_option("--threads", options.threads, "worker threads (0: one per processor)")
      ->check(CLI::Range(0, 256))->capture_default_str();
  app.add_option("--max-connections", options.maxConnections, "connections held at once")
      ->check(CLI::Range(1, 1000000))->capture_default_str();
  app.add_option("--request-timeout-ms", requestTimeoutMs, "time allowed for a whole request head, and idle keep-alive")
      ->check(CLI::Range(50, 600000))->capture_default_str();
  app.add_option("--write-timeout-ms", writeTimeoutMs, "time allowed to send an answer")
      ->check(CLI::Range(50, 600000))->capture_default_str();
  app.add_option("--cache-mb", cacheMb, "memory for answers kept ready")->check(CLI::Range(0, 65536))->capture_default_str();
  app.add_flag("--import-only", importOnly, "import the lexicon when needed, then exit");
  CLI11_PARSE(app, argc, argv);
  options.requestTimeout = std::chrono::milliseconds(requestTimeoutMs);
  options.writeTimeout = std::chrono::milliseconds(writeTimeoutMs);
  // MiB to bytes: the default 64 gives 64 << 20 = 67108864.
  options.cacheBytes = cacheMb << 20;

  try {
    // IsLexiconDatabase accepts only a regular file with this importer's application id and schema
    // version. A missing file, a file of another version, or any other file leads to a fresh
    // import, which is renamed over the path.
    if (!service::IsLexiconDatabase(db)) {
      const std::filesystem::path dir(lexiconDir);
      std::filesystem::path idf = dir / "analyse" / "idf.txt";
      // Falls back to idf.txt in the folder itself without checking that it exists; if neither can
      // be read, ImportLexicon throws, and the handler below reports it.
      if (!std::filesystem::exists(idf)) idf = dir / "idf.txt";
      std::printf("importing %s and %s into %s\n", (dir / "dict.txt").c_str(), idf.c_str(), db.c_str());
      // Flushed so the line comes out before the progress output that follows on stdout.
      std::fflush(stdout);
      service::TerminalProgress progress(stdout);
      const auto summary = service::ImportLexicon((dir / "dict.txt").string(), idf.string(), db, progress);
      // Database size in MB is bytes / 1048576.
      std::printf("lexicon: %llu words, %llu IDF words, %llu lines skipped; database %s, %.1f MB\n",
                  static_cast<unsigned long long>(summary.words), static_cast<unsigned long long>(summary.idfWords),
                  static_cast<unsigned long long>(summary.skippedLines), db.c_str(),
                  std::filesystem::file_size(db) / 1048576.0);
    }
    // Exits after the check whether or not an import ran.
    if (importOnly) return 0;
    // The factory opens a Lexicon on `db`, which it captures by reference; `db` was declared
    // before `server`, so it outlives it.
    service::Server server(options, [&db] { return std::make_unique<service::Lexicon>(db); });
    // server.port() is the port actually bound, which matters with --port 0.
    std::printf("quorvane-service: listening on http://%s:%u/word/\n", options.host.c_str(), server.port());
    std::fflush(stdout);
    server.Run(true);
    std::printf("quorvane-service: stopped\n");
    return 0;
  } catch (const std::exception& error) {
    // Any std::exception from the import, from opening the server or from running it ends here
    // with exit code 1.
    std::fprintf(stderr, "quorvane-service: %s\n", error.what());
    return 1;
  }
}
