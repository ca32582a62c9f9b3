// Reads what a running Pagewisp.exe has picked, for the installer's test: waits for the main window,
// prints its source and target fields as UTF-8, one per line (empty after 10 s), then closes the program.
//   open_with_probe
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tests/support/dialog_by_caption_win.h"
#include "ui/resource.h"

namespace {

const wchar_t kTitle[] = L"Pagewisp转换工具";

HWND MainWindow() { return testsupport::DialogCaptionedFrom(kTitle); }

std::string FieldText(HWND dialog, int id) {
  wchar_t text[1024] = {};
  SendMessageW(GetDlgItem(dialog, id), WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text));
  char utf8[4096] = {};
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), nullptr, nullptr);
  return utf8;
}

}  // namespace

int main() {
  HWND main = MainWindow();
  for (int i = 0; i < 300 && !main; ++i) {
    Sleep(100);
    main = MainWindow();
  }
  if (!main) {
    std::fprintf(stderr, "no Pagewisp window\n");
    return 1;
  }
  // The paths from the command line are picked once the window is up.
  std::string source = FieldText(main, IDC_SOURCE_PATH);
  for (int i = 0; i < 100 && source.empty(); ++i) {
    Sleep(100);
    source = FieldText(main, IDC_SOURCE_PATH);
  }
  std::printf("%s\n%s\n", source.c_str(), FieldText(main, IDC_TARGET_PATH).c_str());
  std::fflush(stdout);
  PostMessageW(main, WM_CLOSE, 0, 0);
  return 0;
}
