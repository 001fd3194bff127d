// What the service answers for a request target: the keyword pages, the start page, the search
// form's redirect, the health check, and a small page for every other path. Bodies are final bytes
// (pages in code page 936).
#pragma once

#include <string>
#include <string_view>

#include "service/lexicon.h"

namespace service {

struct Answer {
  int status = 200;
  std::string contentType;
  std::string location;  // for a redirect
  std::string body;
  // Whether the answer depends only on the target and the read-only lexicon (it may be cached).
  bool cacheable = true;
};

Answer AnswerForTarget(std::string_view target, Lexicon& lexicon);

// The small page of a status the server answers itself (404, 405, 413, 414, 431...).
Answer StatusPage(int status);
const char* ReasonPhrase(int status);

}  // namespace service
