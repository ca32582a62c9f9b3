// Drives a running Pagewisp.exe from outside, for screenshots:
//   pagewisp_ui_driver wait             waits until the main window is up
//   pagewisp_ui_driver fill SRC TGT     types the two paths
//   pagewisp_ui_driver directory        switches to directory mode as a click on the check box does
//   pagewisp_ui_driver files            switches back to file mode the same way
//   pagewisp_ui_driver about            opens the about box from the system menu
//   pagewisp_ui_driver convert          clicks 转换 (returns at once; the run goes on)
//   pagewisp_ui_driver timed-convert    clicks 转换, follows the caption's count until the run ends and
//                                       prints the seconds to the final caption and the books per second
//                                       over the first and the last quarter of the books (for scripts/bench)
//   pagewisp_ui_driver browse           clicks the source 浏览 and waits until a window opens over the main one
//   pagewisp_ui_driver front            waits until a window (message box, picker) is open over the main one
//   pagewisp_ui_driver caption          prints the main window's caption, as UTF-8
//   pagewisp_ui_driver focus            prints what has the keyboard focus: a control's id, window or none
//   pagewisp_ui_driver rect [front]     prints the main window's (or the window over it) screen rectangle: x y width height
//   pagewisp_ui_driver close            closes the window over the main one if any, else the main window
#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/dialog_by_caption_win.h"
#include "ui/resource.h"

namespace {

const wchar_t kTitle[] = L"Pagewisp转换工具";

// Found by the start of its caption: a run or its end adds to it.
HWND MainWindow() { return testsupport::DialogCaptionedFrom(kTitle); }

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

std::wstring CaptionOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

// Clicks 转换 and samples the caption until the run's count is gone from it: the time to the final
// caption, and the rate in the caption's count ("正在转换 N/TOTAL") over the first and last quarter.
int TimedConvert(HWND main) {
  using Clock = std::chrono::steady_clock;
  const std::wstring converting = std::wstring(kTitle) + L" - 正在转换 ";
  const std::wstring listing = std::wstring(kTitle) + L" - 正在查找 ";
  std::vector<std::pair<double, long>> counts;  // seconds since the click, book count
  long total = 0;
  const Clock::time_point start = Clock::now();
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(main, IDOK)));
  std::wstring caption;
  bool begun = false;
  for (;;) {
    caption = CaptionOf(main);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (caption.rfind(converting, 0) == 0) {
      begun = true;
      const long count = std::wcstol(caption.c_str() + converting.size(), nullptr, 10);
      total = std::wcstol(caption.c_str() + caption.find(L'/') + 1, nullptr, 10);
      if (counts.empty() || counts.back().second != count) counts.emplace_back(seconds, count);
    } else if (caption.rfind(listing, 0) == 0) {
      begun = true;
    } else if (begun || seconds > 5) {
      break;
    }
    if (seconds > 600) return 1;
    Sleep(1);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // The rate between the samples nearest to the quarter marks, taken outside them: a quarter may pass
  // between two samples of the caption.
  auto rate = [&](long from, long to) {
    const std::pair<double, long>* a = nullptr;
    const std::pair<double, long>* b = nullptr;
    for (const auto& sample : counts) {
      if (!a || sample.second <= from) a = &sample;
      if (!b && sample.second >= to) b = &sample;
    }
    if (!b && !counts.empty()) b = &counts.back();
    if (!a || !b || b->first <= a->first) return 0.0;
    return (b->second - a->second) / (b->first - a->first);
  };
  char utf8[1024] = {};
  WideCharToMultiByte(CP_UTF8, 0, caption.c_str(), -1, utf8, sizeof(utf8), nullptr, nullptr);
  std::printf("seconds %.3f\nbooks %ld\nfirst-quarter %.0f\nlast-quarter %.0f\ncaption %s\n", seconds, total,
              rate(1, total / 4), rate(total - total / 4, total), utf8);
  return 0;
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
  if (command == "timed-convert") return TimedConvert(main);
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
