/*
 * Saves CSV bytes to a file the user chooses without leaving a half-written file under that name.
 * SaveCsvWithDialog gets a path from the standard Save dialog and hands the bytes to
 * ReplaceFileContent. ReplaceFileContent first checks that an existing file can be opened for
 * writing, then creates a temporary file in the same folder and passes both to WriteFileWhole. Any
 * Win32 error that comes back is turned by ReasonFor into a message for the user.
 */
#include "browser/web_view_export.h"

#include <commdlg.h>
#include <shlobj.h>

#include <vector>

#include "win32/atomic_file.h"
#include "win32/scoped.h"

namespace {

std::wstring FolderOf(const std::wstring& path) {
  size_t slash = path.find_last_of(L"\\/");
  // A root keeps its trailing separator: "C:\x.csv" gives "C:\" and "\x.csv" gives "\", while
  // "C:\a\x.csv" gives "C:\a" and a bare name gives the current folder ".".
  return slash == std::wstring::npos ? L"." : path.substr(0, slash == 0 || path[slash - 1] == L':' ? slash + 1 : slash);
}

// A file Excel holds open, or a read-only one, refuses writing; find out before anything is
// written, since a rename over it may not be refused everywhere.
DWORD CheckReplaceable(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return 0;  // a new file
  if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) return ERROR_ACCESS_DENIED;
  // Opening for writing while allowing every kind of sharing fails only when another holder denies
  // write sharing or access is refused; the handle is closed as soon as the check is done.
  ScopedFile existing(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  return existing ? 0 : GetLastError();
}

std::wstring ReasonFor(DWORD error) {
  // Several codes share one message; any other code is shown by its number.
  switch (error) {
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: case ERROR_USER_MAPPED_FILE:
      return L"文件正被其他程序使用（例如在 Excel 中打开着）。请先关闭它，或换一个文件名。";
    case ERROR_ACCESS_DENIED: case ERROR_WRITE_PROTECT:
      return L"没有写入权限：文件是只读的，或所在的文件夹不允许写入。请换一个文件夹。";
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL:
      return L"磁盘空间不足。请清理磁盘，或保存到另一个磁盘。";
    case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME:
      return L"找不到这个文件夹，或文件名无效。";
    default:
      return L"写入时出错（错误代码 " + std::to_wstring(error) + L"）。";
  }
}

}  // namespace

DWORD ReplaceFileContent(const std::wstring& path, const std::string& bytes) {
  if (DWORD error = CheckReplaceable(path)) return error;
  wchar_t name[MAX_PATH] = {};
  // Unique number 0 makes the call create an empty file under a fresh name in the target's folder,
  // so the temporary file lies on the same volume as the target.
  if (!GetTempFileNameW(FolderOf(path).c_str(), L"qv", 0, name)) return GetLastError();
  return WriteFileWhole(path, name, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), /*replace=*/true);
}

void SaveCsvWithDialog(HWND owner, const std::string& csv) {
  // 32768 units leave room for long paths; the default name is copied together with its
  // terminating zero.
  std::vector<wchar_t> file(32768, L'\0');
  const wchar_t kDefaultName[] = L"关键词数据.csv";
  std::copy(std::begin(kDefaultName), std::end(kDefaultName), file.begin());
  wchar_t documents[MAX_PATH] = {};
  bool haveDocuments = SUCCEEDED(SHGetFolderPathW(nullptr, CSIDL_PERSONAL, nullptr, SHGFP_TYPE_CURRENT, documents));

  OPENFILENAMEW ofn = {};
  ofn.lStructSize = sizeof(ofn);
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = L"CSV 文件 (*.csv)\0*.csv\0所有文件 (*.*)\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrInitialDir = haveDocuments ? documents : nullptr;
  ofn.lpstrTitle = L"导出表格";
  ofn.lpstrDefExt = L"csv";
  // OFN_NOCHANGEDIR stops the dialog from changing the process's current directory;
  // OFN_OVERWRITEPROMPT asks before an existing file is chosen.
  ofn.Flags = OFN_EXPLORER | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&ofn)) return;  // cancelled

  std::wstring path(file.data());
  // When there is no error, nothing is shown; the user sees a message only on failure.
  if (DWORD error = ReplaceFileContent(path, csv)) {
    std::wstring text = L"无法保存文件：\n" + path + L"\n\n" + ReasonFor(error) + L"\n\n表格没有导出，原有的文件保持不变。";
    MessageBoxW(owner, text.c_str(), L"导出表格", MB_OK | MB_ICONERROR);
  }
}
