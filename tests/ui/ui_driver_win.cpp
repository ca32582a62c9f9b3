// Drives a running Pagewisp.exe from outside, for screenshots:
//   pagewisp_ui_driver wait             waits until the main window is up
//   pagewisp_ui_driver fill SRC TGT     types the two paths
//   pagewisp_ui_driver directory        switches to directory mode as a click on the check box does
//   pagewisp_ui_driver files            switches back to file mode the same way
//   pagewisp_ui_driver about            opens the about box from the system menu
//   pagewisp_ui_driver convert          clicks 转换 (returns at once; the run goes on)
//   pagewisp_ui_driver browse           clicks the source 浏览 and waits until a window opens over the main one
//   pagewisp_ui_driver front            waits until a window (message box, picker) is open over the main one
//   pagewisp_ui_driver caption          prints the main window's caption, as UTF-8
//   pagewisp_ui_driver focus            prints what has the keyboard focus: a control's id, window or none
//   pagewisp_ui_driver rect [front]     prints the main window's (or the window over it) screen rectangle: x y width height
//   pagewisp_ui_driver close            closes the window over the main one if any, else the main window
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "ui/resource.h"

namespace {

const wchar_t kTitle[] = L"Pagewisp转换工具";

// Found by the start of its caption: a run or its end adds to it.
HWND MainWindow() {
  HWND found = nullptr;
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        wchar_t kind[16] = {}, caption[128] = {};
        GetClassNameW(window, kind, 16);
        GetWindowTextW(window, caption, 128);
        if (std::wcscmp(kind, L"#32770") != 0 || std::wcsncmp(caption, kTitle, std::wcslen(kTitle)) != 0) return TRUE;
        *reinterpret_cast<HWND*>(context) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

HWND AboutBox() { return FindWindowW(L"#32770", L"关于 Pagewisp"); }

// The window open over the main one (about box, message box, picker), or nullptr.
HWND Front(HWND main) {
  HWND front = GetLastActivePopup(main);
  return front != main && IsWindowVisible(front) ? front : nullptr;
}

HWND WaitForFront(HWND main) {
  for (int i = 0; i < 200; ++i) {
    if (HWND front = Front(main)) return front;
    Sleep(50);
  }
  return nullptr;
}

// The arguments as typed, whatever this process's code page can spell.
std::wstring Argument(int index) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  std::wstring argument = arguments && index < count ? arguments[index] : L"";
  LocalFree(arguments);
  return argument;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string command = argv[1];
  // Only "wait" gives the program time to come up; every other command needs the window now.
  HWND main = MainWindow();
  for (int i = 0; command == "wait" && i < 300 && !main; ++i) {
    Sleep(100);
    main = MainWindow();
  }
  if (!main) {
    std::fprintf(stderr, "no Pagewisp window\n");
    return 1;
  }
  if (command == "wait") return 0;
  if (command == "fill" && argc == 4) {
    SendMessageW(GetDlgItem(main, IDC_SOURCE_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Argument(2).c_str()));
    SendMessageW(GetDlgItem(main, IDC_TARGET_PATH), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Argument(3).c_str()));
    return 0;
  }
  if (command == "directory" || command == "files") {
    SendMessageW(GetDlgItem(main, IDC_BY_DIRECTORY), BM_SETCHECK, command == "directory" ? BST_CHECKED : BST_UNCHECKED, 0);
    SendMessageW(main, WM_COMMAND, MAKEWPARAM(IDC_BY_DIRECTORY, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(main, IDC_BY_DIRECTORY)));
    return 0;
  }
  if (command == "about") {
    PostMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0);
    for (int i = 0; i < 100 && !AboutBox(); ++i) Sleep(50);
    return AboutBox() ? 0 : 1;
  }
  if (command == "convert" || command == "browse") {
    const int id = command == "convert" ? IDOK : IDC_BROWSE_SOURCE;
    PostMessageW(main, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, id)));
    return command == "convert" || WaitForFront(main) ? 0 : 1;
  }
  if (command == "front") return WaitForFront(main) ? 0 : 1;
  if (command == "focus") {
    GUITHREADINFO thread{};
    thread.cbSize = sizeof(thread);
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(main, nullptr), &thread)) return 1;
    if (!thread.hwndFocus) std::printf("none\n");
    else if (thread.hwndFocus == main) std::printf("window\n");
    else std::printf("%d\n", GetDlgCtrlID(thread.hwndFocus));
    return 0;
  }
  if (command == "caption") {
    wchar_t text[256] = {};
    GetWindowTextW(main, text, 256);
    char utf8[1024] = {};
    WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof(utf8), nullptr, nullptr);
    std::printf("%s\n", utf8);
    return 0;
  }
  if (command == "rect") {
    HWND window = argc > 2 && std::strcmp(argv[2], "front") == 0 ? Front(main) : main;
    if (!window) return 1;
    RECT r{};
    GetWindowRect(window, &r);
    std::printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
    return 0;
  }
  if (command == "close") {
    if (HWND front = Front(main)) {
      PostMessageW(front, WM_COMMAND, IDCANCEL, 0);
      return 0;
    }
    PostMessageW(main, WM_CLOSE, 0, 0);
    return 0;
  }
  return 2;
}
