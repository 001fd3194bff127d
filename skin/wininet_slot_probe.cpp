// Calls WinINet as the program's code does, through the import slot the compiler names, but with no
// slot defined for it: linked like the program, it must not link.
#include <windows.h>
#include <wininet.h>

int main() { return InternetCloseHandle(nullptr) ? 0 : 1; }
