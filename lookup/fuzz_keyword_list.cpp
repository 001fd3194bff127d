// Any file, read either way: the keywords are unique, non-empty, trimmed, free of control characters and
// within the cap, and each converts back to the text it came from; the skipped lines are unique and
// non-empty.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "lookup/keyword_list.h"
#include "lookup/keyword_list_test_codec.h"

namespace {

bool IsTrimmed(char16_t c) { return c == u' ' || c == u'\t' || c == 0x3000 || c == 0x00A0 || c == 0xFEFF; }

void Check(const KeywordList& list, const Cp936Codec& codec) {
  if (list.keywords.size() > kMaxBatchKeywords) std::abort();
  if (list.dropped > 0 && list.keywords.size() != kMaxBatchKeywords) std::abort();
  std::unordered_set<std::string> keywords;
  for (const std::string& keyword : list.keywords) {
    if (keyword.empty() || !keywords.insert(keyword).second) std::abort();
    const std::optional<std::u16string> text = codec.decode(keyword);
    if (!text || text->empty() || IsTrimmed(text->front()) || IsTrimmed(text->back())) std::abort();
    for (char16_t c : *text)
      if (c < 0x20) std::abort();
    if (codec.encode(*text) != keyword) std::abort();
  }
  std::unordered_set<std::u16string> skipped;
  for (const std::u16string& line : list.skipped)
    if (line.empty() || !skipped.insert(line).second) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view file(reinterpret_cast<const char*>(data), size);
  const Cp936Codec& codec = IconvCp936Codec();
  for (KeywordFileKind kind : {KeywordFileKind::kText, KeywordFileKind::kCsv}) Check(ReadKeywordList(file, kind, codec), codec);
  return 0;
}
