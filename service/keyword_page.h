// The page of a keyword: five <div id="main"> blocks (navigation, search form, notice, statistics,
// footer). The tool shows the fourth, so it holds the figures and no <div> of its own; every text
// from the request or the lexicon is escaped, so nothing can add a block.
#pragma once

#include <string>
#include <string_view>

#include "service/lexicon.h"

namespace service {

// Longest keyword looked up, in code page 936 bytes.
constexpr size_t kMaxKeywordBytes = 256;
// Related words listed at most.
constexpr int kRelatedWordsShown = 50;

struct KeywordPage {
  int status = 200;  // 400 for a keyword that cannot be looked up; its page says why
  std::string html;  // UTF-8; the answer converts it to code page 936
};

// `keywordBytes`: the keyword as the request carried it, code page 936 bytes.
KeywordPage BuildKeywordPage(std::string_view keywordBytes, Lexicon& lexicon);
// The start page: the page frame with the search form and a short introduction as its fourth block.
std::string BuildHomePage(const Lexicon& lexicon);

}  // namespace service
