// 导出表格: the shown page's tables saved as a CSV file the user picks in the system's Save dialog.
#pragma once

#include <windows.h>

#include <string>

// Asks for a file (Documents, 关键词数据.csv) and writes `csv` to it. The bytes go to a temporary
// file beside the chosen one first, which replaces it only when complete; a file that cannot be
// written gets a message box saying why, and the chosen name keeps what it held.
void SaveCsvWithDialog(HWND owner, const std::string& csv);

// Writes `bytes` to `path` through a temporary file in the same folder; 0 or the Win32 error.
// On failure nothing under `path` has changed and no temporary file is left.
DWORD ReplaceFileContent(const std::wstring& path, const std::string& bytes);
