#include "ui/readable/wine_win.h"

#include <windows.h>

bool UnderWine() {
  // Wine's ntdll exports its version; Windows' has no such export.
  static const bool underWine = [] {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
  }();
  return underWine;
}
