/*
 * Binds and calls functions of outside libraries through one shared table of rows, each holding a
 * library name, a function name, a loader and, once bound, the module and address. BindExternal
 * loads a row's library, either with the row's own loader or by trying the system libraries in
 * turn when it names none. It then looks the function up, stores module and address in the row,
 * and registers UnloadExternalLibraries for shutdown. CallExternal binds first and then calls
 * through the assembly thunk below, ending the program when the callee left the stack unbalanced.
 * UnloadExternal frees a row's module and empties the row, so its next call binds again.
 */
#include "skin/external_functions.h"

#include <utility>

#include "app/shell.h"
#include "skin/engine_check.h"
#include "skin/skin_test_hooks.h"
#include "text/text.h"
#include "win32/scoped.h"

// The thunk pushes the last argument first, so arguments[0] lies lowest, where the callee expects
// it. EDI holds ESP from before the pushes, and ESP minus EDI after the call is the imbalance; six
// arguments to a callee that removes none leave -24.
static_assert(sizeof(void*) == 4, "the external call thunk is 32-bit x86 code");

// The stack pointer is kept in EDI, which every callee preserves, with 64 spare bytes above the
// arguments for a callee that removes more than it was given.
asm(R"(
    .text
    .globl _QuorvaneCallStdcall
    .def _QuorvaneCallStdcall; .scl 2; .type 32; .endef
_QuorvaneCallStdcall:
    pushl %ebp
    movl %esp, %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    subl $64, %esp
    movl %esp, %edi
    movl 12(%ebp), %esi
    movl 16(%ebp), %ecx
1:  testl %ecx, %ecx
    jz 2f
    decl %ecx
    pushl (%esi,%ecx,4)
    jmp 1b
2:  call *8(%ebp)
    movl %esp, %ecx
    subl %edi, %ecx
    movl %edi, %esp
    movl 20(%ebp), %edx
    movl %ecx, (%edx)
    addl $64, %esp
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    ret
)");

namespace {

// ExternalRowOf indexes this array by ExternalRow, so the rows must stay in the enum's order. The
// engine row is loaded by LoadCarriedEngine rather than the default loader.
ExternalFunction Table[kExternalRowCount] = {
    {"SkinH_EL.dll", "SkinH_AttachRes", LoadCarriedEngine},
    {"wininet.dll", "InternetOpenA"},
    {"wininet.dll", "InternetConnectA"},
    {"wininet.dll", "InternetCloseHandle"},
    {"wininet.dll", "HttpOpenRequestA"},
    {"wininet.dll", "InternetSetOptionA"},
    {"wininet.dll", "HttpSendRequestA"},
    {"wininet.dll", "InternetReadFile"},
    {"wininet.dll", "HttpQueryInfoA"},
    {"ole32.dll", "CoInitialize"},
    {nullptr, "MultiByteToWideChar"},
    {"kernel32.dll", "WideCharToMultiByte"},
    {"kernel32.dll", "WideCharToMultiByte"},
    {"ole32.dll", "CoUninitialize"},
    {"wininet.dll", "InternetQueryDataAvailable"},
    {"comdlg32.dll", "GetSaveFileNameW"},
    {"comdlg32.dll", "GetOpenFileNameW"},
};

// Searched in this order for rows without a library; a function exported by an earlier entry binds
// there.
const char* const kSystemLibraries[] = {"Kernel32.dll", "Gdi32.dll", "User32.dll",
                                        "Advapi32.dll", "Mpr.dll",   "Shell32.dll"};

// FatalStop never returns, so the second message is reached only for a row with no library.
[[noreturn]] void CannotBind(const ExternalFunction& row) {
  if (row.library) {
    FatalStop(JoinTexts("无法找到指定DLL库文件“", row.library, "”中的输出命令“", row.name, "”"));
  }
  FatalStop(JoinTexts("无法找到指定DLL库文件中的输出命令“", row.name, "”"));
}

}  // namespace

Text SystemFolder() {
  std::string path(MAX_PATH, '\0');
  // n is the length when the name fits, and the size needed (at least MAX_PATH here) when it does
  // not, or 0 on failure; both failures give empty text.
  const UINT n = GetSystemDirectoryA(path.data(), static_cast<UINT>(path.size()));
  return Text(std::string_view(path.data(), n < path.size() ? n : 0));
}

HMODULE LoadLibraryAt(const Text& path) {
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  // A Windows 7 without update KB2533623 knows no LOAD_LIBRARY_SEARCH flags; there the process's
  // search order applies (app/process_start.cpp).
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER) module = LoadLibraryExA(path.c_str(), nullptr, 0);
  return module;
}

HMODULE LoadSystemLibrary(const char* library) {
  const Text folder = SystemFolder();
  // An empty folder would make a root-relative path, so nothing is loaded and the row fails to
  // bind.
  return folder.empty() ? nullptr : LoadLibraryAt(JoinTexts(folder, "\\", library));
}

ExternalFunction& ExternalRowOf(ExternalRow row) { return Table[row]; }

FARPROC BindExternal(ExternalFunction& row) {
  if (row.address) return row.address;
  // Frees the library on every path that does not release it into the row.
  ScopedModule module;
  FARPROC address = nullptr;
  if (!row.library) {
    // The first library that has the function stays loaded; the others are unloaded again.
    for (const char* library : kSystemLibraries) {
      ScopedModule candidate(LoadSystemLibrary(library));
      if (!candidate) continue;
      if (FARPROC found = GetProcAddress(candidate.get(), row.name)) {
        module = std::move(candidate);
        address = found;
        break;
      }
    }
  } else {
    module.reset(row.load(row.library));
    if (module) address = GetProcAddress(module.get(), row.name);
  }
  if (!address) {
    // CannotBind does not return, so the module is freed here instead of by the destructor.
    module.reset();
    CannotBind(row);
  }
  RegisterLibraryUnloader(UnloadExternalLibraries);
  // The row now owns the module until UnloadExternal.
  row.module = module.release();
  row.address = address;
  return address;
}

uint32_t CallExternal(ExternalFunction& row, std::initializer_list<uint32_t> arguments) {
  const FARPROC function = BindExternal(row);
  int32_t imbalance = 0;
  const uint32_t result = QuorvaneCallStdcall(reinterpret_cast<const void*>(function), arguments.begin(),
                                              static_cast<uint32_t>(arguments.size()), &imbalance);
  // The thunk has already restored the stack, so FatalStop runs on a sound stack.
  if (imbalance != 0) FatalStop("调用DLL命令后发现堆栈错误", 6);
  return result;
}

void UnloadExternal(ExternalFunction& row) {
  if (!row.module) return;
  // The row is emptied before the module is freed.
  ScopedModule(std::exchange(row.module, nullptr)).reset();
  row.address = nullptr;
  if (row.library) TraceLibraryUnloaded(row.library);
}

void UnloadExternalLibraries() {
  for (ExternalFunction& row : Table) UnloadExternal(row);
}
