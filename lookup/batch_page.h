// The page a batch of lookups shows in the view while it runs and when it has ended: its progress,
// its figures, and the newest keywords' blocks. Pure: text in code page 936, HTML out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// How many finished keywords the page shows with their blocks, newest first.
constexpr size_t kBatchBlocksShown = 20;

enum class BatchOutcome : uint8_t { kFound = 0, kNoResult = 1, kFailed = 2 };

struct BatchEntry {
  size_t number = 0;    // the keyword's place in the batch, from 1
  std::string keyword;  // code page 936
  BatchOutcome outcome = BatchOutcome::kFound;
  std::string text;     // kFound: the block as cut from the page; kFailed: why (code page 936)
};

enum class BatchPhase { kRunning, kStopping, kStopped, kFinished };

struct BatchPageState {
  BatchPhase phase = BatchPhase::kRunning;
  size_t done = 0, total = 0;
  size_t found = 0, noResult = 0, failed = 0;
  std::string current;     // the keyword being looked up (code page 936); empty when none
  int64_t elapsedMs = 0;
  std::string stopAddress;  // where the 停止 link leads
  std::vector<std::string> failedKeywords;  // every failed keyword, in batch order
  std::vector<std::u16string> skipped;      // lines whose characters code page 936 cannot hold
  size_t dropped = 0;                       // keywords beyond the batch's limit
  std::deque<BatchEntry> newest;            // newest first, at most kBatchBlocksShown
};

std::string BatchPageHtml(const BatchPageState& state);

// "8秒", "1分05秒", "2小时03分".
std::string DurationText(int64_t ms);
// The time the keywords left will take at the pace so far; -1 before the first one is done.
int64_t RemainingMs(size_t done, size_t total, int64_t elapsedMs);
