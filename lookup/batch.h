// 批量查询: the keywords of a file looked up one after another, each exactly as 查询 looks one up.
// The view shows the progress and the newest keywords' blocks; every result goes to a temporary file,
// and 导出表格… after the batch writes them all into one CSV file.
#pragma once

#include <string>

#include "browser/web_view.h"

// The batch's additions to the view: 批量查询… and 停止批量查询 in its right-click menu, Ctrl+O, the
// 停止 link, and the export while the batch's page is shown.
WebViewHost BatchViewHost();

// True from the first keyword's request to the end of the batch.
bool BatchRunning();

// Runs a batch of the keywords in the file (a .csv file gives the first field of each line). A file
// that cannot be read or holds no keyword gets a message box, and nothing else changes. Returns when
// the batch has ended: done, stopped, or the window closed.
void RunBatchFromFile(const std::wstring& path);

// Closes the results file, which deletes it; the program's exit routine.
void DiscardBatchResults();
