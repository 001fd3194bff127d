/*
 * Draws the lexicon import's progress on a stream. On a terminal, TerminalProgress redraws one bar
 * line in place, at most once every 100 ms. On other output it prints a plain line each time the
 * percentage reaches a new tenth. Finish closes the display with a summary line.
 */
#include "service/import_progress.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>

namespace service {

std::string ProgressBarText(double fraction, double rowsPerSecond, int width) {
  if (!(fraction >= 0)) fraction = 0;  // also NaN
  fraction = std::min(fraction, 1.0);
  // Worked example: fraction 0.45 and width 30 give 13 '#' (13.5 truncated) and 17 spaces, then
  // "45%".
  const int filled = static_cast<int>(fraction * width);
  std::string text = "[" + std::string(filled, '#') + std::string(width - filled, ' ') + "] ";
  char figures[64];
  std::snprintf(figures, sizeof figures, "%3d%%  %.0f rows/s", static_cast<int>(fraction * 100), rowsPerSecond);
  return text + figures;
}

TerminalProgress::TerminalProgress(std::FILE* out) : out_(out), terminal_(isatty(fileno(out)) == 1) {}

double TerminalProgress::RowsPerSecond(std::uint64_t rows) const {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // With no measurable time yet elapsed, the rate is 0 rather than a division by zero.
  return seconds > 0 ? rows / seconds : 0;
}

void TerminalProgress::Update(double fraction, std::uint64_t rows) {
  if (terminal_) {
    const auto now = std::chrono::steady_clock::now();
    // lastDraw_ starts at the clock's epoch, so normally the first call draws and later ones are
    // throttled.
    if (now - lastDraw_ < std::chrono::milliseconds(100)) return;
    lastDraw_ = now;
    std::fprintf(out_, "\rimporting the lexicon %s", ProgressBarText(fraction, RowsPerSecond(rows)).c_str());
  } else {
    // lastTenth_ starts at -1, so the first call prints even at 0%. A fraction of 0.37 gives tenth
    // 3 and prints "30%".
    const int tenth = static_cast<int>(std::clamp(fraction, 0.0, 1.0) * 10);
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(out_, "importing the lexicon: %d%%, %.0f rows/s\n", tenth * 10, RowsPerSecond(rows));
  }
  std::fflush(out_);
}

void TerminalProgress::Finish(std::uint64_t rows) {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  // The full bar ends with a newline, so the summary that follows starts on its own line.
  if (terminal_) std::fprintf(out_, "\rimporting the lexicon %s\n", ProgressBarText(1, RowsPerSecond(rows)).c_str());
  std::fprintf(out_, "imported %llu rows in %.1f s\n", static_cast<unsigned long long>(rows), seconds);
  std::fflush(out_);
}

}  // namespace service
