// The programs' dialogs as the tests find them among the desktop's windows: by the start of their
// caption, since a run adds its count to it, and what else a test asks of the window.
#ifndef PAGEWISP_TESTS_SUPPORT_DIALOG_BY_CAPTION_WIN_H
#define PAGEWISP_TESTS_SUPPORT_DIALOG_BY_CAPTION_WIN_H

#include <windows.h>

#include <cwchar>

namespace testsupport {

// The first dialog (class #32770) whose caption starts with start and that accept(window) takes; null
// when there is none.
template <typename Accept>
HWND DialogCaptionedFrom(const wchar_t* start, Accept accept) {
  struct Search {
    const wchar_t* start;
    Accept* accept;
    HWND found;
  } search{start, &accept, nullptr};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(context);
        wchar_t kind[16] = {}, caption[128] = {};
        GetClassNameW(window, kind, 16);
        GetWindowTextW(window, caption, 128);
        if (std::wcscmp(kind, L"#32770") != 0 || std::wcsncmp(caption, s.start, std::wcslen(s.start)) != 0 ||
            !(*s.accept)(window))
          return TRUE;
        s.found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

inline HWND DialogCaptionedFrom(const wchar_t* start) {
  return DialogCaptionedFrom(start, [](HWND) { return true; });
}

}  // namespace testsupport

#endif
