// Progress of the lexicon import on the operator's terminal: a bar with the percentage and rows per
// second, redrawn in place; plain lines (every tenth) when the output is not a terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace service {

class ImportProgress {
 public:
  virtual ~ImportProgress() = default;
  // `fraction` of the whole import is done, `rows` lines read and rows written so far.
  virtual void Update(double fraction, std::uint64_t rows) = 0;
  virtual void Finish(std::uint64_t rows) = 0;
};

class SilentProgress final : public ImportProgress {
 public:
  void Update(double, std::uint64_t) override {}
  void Finish(std::uint64_t) override {}
};

class TerminalProgress final : public ImportProgress {
 public:
  explicit TerminalProgress(std::FILE* out);
  void Update(double fraction, std::uint64_t rows) override;
  void Finish(std::uint64_t rows) override;

 private:
  double RowsPerSecond(std::uint64_t rows) const;
  std::FILE* out_;
  bool terminal_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastDraw_{};
  int lastTenth_ = -1;
};

// The bar's text for a fraction and a rate, e.g. "[#########           ]  45%  812 345 rows/s".
std::string ProgressBarText(double fraction, double rowsPerSecond, int width = 30);

}  // namespace service
