#include "lookup/query.h"

#include <windows.h>

#include "app/globals.h"
#include "app/main_window.h"
#include "trace/test_trace.h"
#include "lookup/batch.h"
#include "lookup/keyword_lookup.h"
#include "lookup/result_view.h"

namespace {

bool g_running = false;

}  // namespace

bool QueryRunning() { return g_running; }

void OnQueryClicked() {
  // The read loop lets events run, and a click message can arrive among them although the button is
  // disabled (another program can post one): it is ignored, not run as a second query inside this one.
  if (g_running || BatchRunning()) return;
  g_running = true;
  struct Done {
    ~Done() { g_running = false; }
  } done;
  if (CompareTexts(ReadEditBoxContent(), Text()) == 0) {
    MessageBoxW(nullptr, L"请先输入任意关键词后再点击查询按钮！", L"Varnholt  提示", MB_OK | MB_TASKMODAL);
    return;
  }
  TestTraceTime("query start");
  SetQueryButtonDisabled(1);
  PageText = FetchKeywordPage(ReadEditBoxContent());
  TestTraceTime("query fetched");
  PageText = CutMainBlock(PageText);
  TestTraceTime("query cut");

  // The window can be closed while the response is read: then there is no view to write into and
  // no button to enable, and the program ends once this handler returns.
  if (!MainWindowHandle()) return;
  GetViewDocument(WebViewHandle(), *ResultDocument);
  WriteDocument(*ResultDocument, PageText);
  NoteViewShows(ViewPage::kQueryResult);
  SetQueryButtonDisabled(0);
  TestTraceTime("query written");
}
