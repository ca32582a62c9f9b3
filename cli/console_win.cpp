#include "cli/console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

bool IsTerminal(std::FILE* stream) {
  // _isatty is also true for the NUL device; only a real console has a console mode.
  HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  DWORD mode = 0;
  return handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void UseBinaryMode(std::FILE* stream) {
  std::fflush(stream);
  _setmode(_fileno(stream), _O_BINARY);
}

// Paths arrive in the ANSI code page (UTF-8 under our manifest) while a console shows the OEM
// code page by default, which would garble every Chinese name we print.
ConsoleOutputSetup::ConsoleOutputSetup() {
  const UINT current = GetConsoleOutputCP();
  if (current != 0 && current != GetACP() && SetConsoleOutputCP(GetACP())) previousCodePage_ = current;
}

ConsoleOutputSetup::~ConsoleOutputSetup() {
  if (previousCodePage_ != 0) SetConsoleOutputCP(previousCodePage_);
}
