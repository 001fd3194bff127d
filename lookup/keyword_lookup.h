// One keyword's lookup as 查询 makes it: the request to the keyword service, and the cut of the page.
#pragma once

#include "http/http_access.h"
#include "text/text.h"

// The keyword's page: a POST to the service's address with the keyword exactly as given (no
// trimming, no escaping). The outcome, when asked for, tells a failed exchange from an empty page.
Text FetchKeywordPage(const Text& keyword, HttpOutcome* outcome = nullptr);

// The page's fourth main block, cut by the program's matcher; the empty text when the page has none.
Text CutMainBlock(const Text& page);

// True while a 查询 runs (its reads let events run, and nothing may start another lookup then).
bool QueryRunning();
