#include "lookup/keyword_lookup.h"

#include "app/globals.h"
#include "lookup/main_block_bytes.h"
#include "lookup/service_address.h"

namespace {

// The opening main tag, the shortest run of anything, line breaks included, and the first </div>.
const char kMainBlockPattern[] = "<div id=\\\"main\\\">[\\s\\S]*?</div>";
constexpr int32_t kMainBlockNumber = 4;

}  // namespace

Text FetchKeywordPage(const Text& keyword, HttpOutcome* outcome) {
  const Text address = JoinTexts(ServiceBaseAddress(), keyword, ".html");
  Text method("POST");
  return HttpAccess(address, &method, nullptr, nullptr, nullptr, nullptr, outcome);
}

Text CutMainBlock(const Text& page) {
  // The engine is given only the fourth block's own bytes, found by a byte search: searching the rest
  // of the page could take longer than fetching it did, wherever the page keeps its bulk.
  const BlockBytes block = MainBlockBytes(page, kMainBlockNumber);
  if (block.end - block.start < page.view().size()) {
    Matcher->Create(kMainBlockPattern, TextMid(page, static_cast<int32_t>(block.start) + 1,
                                               static_cast<int32_t>(block.end - block.start)));
  } else {
    Matcher->Create(kMainBlockPattern, page);
  }
  return Matcher->MatchText(block.number);
}
