// A DLL that does nothing: the DLL search test puts it where the program must not look.
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
