#include "lookup/query.h"

#include <windows.h>

#include "app/globals.h"
#include "app/main_window.h"
#include "trace/test_trace.h"
#include "http/http_access.h"
#include "lookup/main_block_bytes.h"
#include "lookup/result_view.h"
#include "lookup/service_address.h"

namespace {

// The opening main tag, the shortest run of anything, line breaks included, and the first </div>.
const char kMainBlockPattern[] = "<div id=\\\"main\\\">[\\s\\S]*?</div>";
constexpr int32_t kMainBlockNumber = 4;

}  // namespace

void OnQueryClicked() {
  // The read loop lets events run, and a click message can arrive among them although the button is
  // disabled (another program can post one): it is ignored, not run as a second query inside this one.
  static bool running = false;
  if (running) return;
  running = true;
  struct Done {
    ~Done() { running = false; }
  } done;
  if (CompareTexts(ReadEditBoxContent(), Text()) == 0) {
    MessageBoxW(nullptr, L"请先输入任意关键词后再点击查询按钮！", L"Varnholt  提示", MB_OK | MB_TASKMODAL);
    return;
  }
  TestTraceTime("query start");
  SetQueryButtonDisabled(1);
  // The keyword goes into the address exactly as typed: no trimming, no escaping.
  const Text address = JoinTexts(ServiceBaseAddress(), ReadEditBoxContent(), ".html");
  Text method("POST");
  PageText = HttpAccess(address, &method);
  TestTraceTime("query fetched");

  // The engine is given only the fourth block's own bytes, found by a byte search: searching the rest
  // of the page could take longer than fetching it did, wherever the page keeps its bulk.
  const BlockBytes block = MainBlockBytes(PageText, kMainBlockNumber);
  if (block.end - block.start < PageText.view().size()) {
    Matcher->Create(kMainBlockPattern, TextMid(PageText, static_cast<int32_t>(block.start) + 1,
                                               static_cast<int32_t>(block.end - block.start)));
  } else {
    Matcher->Create(kMainBlockPattern, PageText);
  }
  PageText = Matcher->MatchText(block.number);
  TestTraceTime("query cut");

  // The window can be closed while the response is read: then there is no view to write into and
  // no button to enable, and the program ends once this handler returns.
  if (!MainWindowHandle()) return;
  GetViewDocument(WebViewHandle(), *ResultDocument);
  WriteDocument(*ResultDocument, PageText);
  SetQueryButtonDisabled(0);
  TestTraceTime("query written");
}
