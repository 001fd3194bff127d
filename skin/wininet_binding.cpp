// The program's calls of WinINet functions, bound through the external function table at their first
// call instead of by the executable's import table.
//
// WinINet is not one of the libraries Windows always takes from the system folder: named in the
// import table, a wininet.dll lying beside the program would be loaded (and its code run) as the
// process starts, before any of the program's code could stop it. So the executable does not import
// WinINet; this file defines the import slots that code compiled against <wininet.h> calls through
// (__imp__Name@bytes), each holding a function that calls the row of the table, which loads
// wininet.dll from the system folder on first use. Code that calls WinINet is written as usual.
#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <initializer_list>

#include "skin/external_functions.h"
#include "skin/import_slot.h"

namespace {

uint32_t Word(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
uint32_t Word(uint32_t n) { return n; }

uint32_t Call(ExternalRow row, std::initializer_list<uint32_t> arguments) {
  return CallExternal(ExternalRowOf(row), arguments);
}

HINTERNET Handle(uint32_t word) { return reinterpret_cast<HINTERNET>(static_cast<uintptr_t>(word)); }
BOOL Boolean(uint32_t word) { return static_cast<BOOL>(word); }

HINTERNET WINAPI CallInternetOpenA(LPCSTR agent, DWORD access, LPCSTR proxy, LPCSTR bypass, DWORD flags) {
  return Handle(Call(kInternetOpenA, {Word(agent), access, Word(proxy), Word(bypass), flags}));
}

HINTERNET WINAPI CallInternetConnectA(HINTERNET internet, LPCSTR server, INTERNET_PORT port, LPCSTR user,
                                      LPCSTR password, DWORD service, DWORD flags, DWORD_PTR context) {
  return Handle(Call(kInternetConnectA, {Word(internet), Word(server), Word(port), Word(user), Word(password),
                                         service, flags, Word(context)}));
}

BOOL WINAPI CallInternetCloseHandle(HINTERNET handle) { return Boolean(Call(kInternetCloseHandle, {Word(handle)})); }

HINTERNET WINAPI CallHttpOpenRequestA(HINTERNET connection, LPCSTR verb, LPCSTR object, LPCSTR version,
                                      LPCSTR referrer, LPCSTR* acceptTypes, DWORD flags, DWORD_PTR context) {
  return Handle(Call(kHttpOpenRequestA, {Word(connection), Word(verb), Word(object), Word(version), Word(referrer),
                                         Word(acceptTypes), flags, Word(context)}));
}

BOOL WINAPI CallInternetSetOptionA(HINTERNET handle, DWORD option, LPVOID buffer, DWORD length) {
  return Boolean(Call(kInternetSetOptionA, {Word(handle), option, Word(buffer), length}));
}

BOOL WINAPI CallHttpSendRequestA(HINTERNET request, LPCSTR headers, DWORD headersLength, LPVOID optional,
                                 DWORD optionalLength) {
  return Boolean(
      Call(kHttpSendRequestA, {Word(request), Word(headers), headersLength, Word(optional), optionalLength}));
}

BOOL WINAPI CallInternetReadFile(HINTERNET file, LPVOID buffer, DWORD toRead, LPDWORD read) {
  return Boolean(Call(kInternetReadFile, {Word(file), Word(buffer), toRead, Word(read)}));
}

BOOL WINAPI CallHttpQueryInfoA(HINTERNET request, DWORD level, LPVOID buffer, LPDWORD length, LPDWORD index) {
  return Boolean(Call(kHttpQueryInfoA, {Word(request), level, Word(buffer), Word(length), Word(index)}));
}

BOOL WINAPI CallInternetQueryDataAvailable(HINTERNET file, LPDWORD available, DWORD flags, DWORD_PTR context) {
  return Boolean(Call(kInternetQueryDataAvailable, {Word(file), Word(available), flags, Word(context)}));
}

}  // namespace

IMPORT_SLOT(InternetOpenA, 20);
IMPORT_SLOT(InternetConnectA, 32);
IMPORT_SLOT(InternetCloseHandle, 4);
IMPORT_SLOT(HttpOpenRequestA, 32);
IMPORT_SLOT(InternetSetOptionA, 16);
IMPORT_SLOT(HttpSendRequestA, 20);
IMPORT_SLOT(InternetReadFile, 16);
IMPORT_SLOT(InternetQueryDataAvailable, 16);
IMPORT_SLOT(HttpQueryInfoA, 20);
