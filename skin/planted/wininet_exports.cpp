// A wininet.dll with every function the program calls, each in the right convention and doing
// nothing: a process whose import table names WinINet starts with it.
#include <cstdint>

#define PLANTED extern "C" __declspec(dllexport) uint32_t __stdcall
using P = void*;
using D = uint32_t;

PLANTED InternetOpenA(P, D, P, P, D) { return 0; }
PLANTED InternetConnectA(P, P, D, P, P, D, D, D) { return 0; }
PLANTED InternetCloseHandle(P) { return 0; }
PLANTED HttpOpenRequestA(P, P, P, P, P, P, D, D) { return 0; }
PLANTED InternetSetOptionA(P, D, P, D) { return 0; }
PLANTED HttpSendRequestA(P, P, D, P, D) { return 0; }
PLANTED InternetReadFile(P, P, D, P) { return 0; }
PLANTED HttpQueryInfoA(P, D, P, P, P) { return 0; }
