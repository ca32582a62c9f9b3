// Looks at the page the running installer (or uninstaller) shows, for the installer's tests and its
// screenshots, and walks its pages:
//   installer_pages_probe look     prints one line per fault of the page shown ("cut: ...", "struck:
//                                  ..."), then "page: TEXT OF NEXT BUTTON"; exit 2 with a fault, 1
//                                  without a window
//   installer_pages_probe settled  waits until the Next button is enabled (the files are in)
//   installer_pages_probe next     clicks the Next button once it is enabled (after an installation)
//   installer_pages_probe cancel   clicks Cancel and, asked whether to quit, answers yes
//   installer_pages_probe uncheck  clears the finish page's check box, so that the program is not started
//   installer_pages_probe rect     prints the window's client area on the screen: X Y WIDTH HEIGHT
//   installer_pages_probe layout   prints every control: id, class, rectangle, an edit's margins, text
// What a page shows is read from the screen: another process's fonts are not ours to measure with.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

#include "tests/support/dialog_by_caption_win.h"

namespace {

const wchar_t kTitle[] = L"Pagewisp转换工具";

// The installer's frame: a dialog with the title in its caption and a Next button (id 1).
HWND Installer() {
  return testsupport::DialogCaptionedFrom(kTitle, [](HWND window) {
    return IsWindowVisible(window) && GetDlgItem(window, 1) && GetDlgItem(window, 1035);
  });
}

HWND WaitForInstaller() {
  for (int i = 0; i < 300; ++i) {
    if (HWND window = Installer()) return window;
    Sleep(100);
  }
  return nullptr;
}

std::wstring Text(HWND window) {
  wchar_t text[1024] = {};
  GetWindowTextW(window, text, 1024);
  return text;
}

std::string Utf8(const std::wstring& text) {
  std::string out(text.size() * 4 + 1, '\0');
  out.resize(WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), static_cast<int>(out.size()), nullptr,
                                 nullptr));
  if (!out.empty()) out.pop_back();
  return out;
}

// The rectangle of window in the frame's client coordinates.
RECT RectIn(HWND frame, HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  MapWindowPoints(nullptr, frame, reinterpret_cast<POINT*>(&rect), 2);
  return rect;
}

std::vector<HWND> Controls(HWND frame) {
  std::vector<HWND> controls;
  EnumChildWindows(
      frame,
      [](HWND window, LPARAM context) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&controls));
  return controls;
}

std::wstring Kind(HWND window) {
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  return kind;
}

bool IsPushButton(HWND window) {
  const LONG style = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
  return Kind(window) == L"Button" && (style == BS_PUSHBUTTON || style == BS_DEFPUSHBUTTON);
}

// The screen's pixels under rect (screen coordinates), row by row, as 0x00RRGGBB.
class ScreenPixels {
 public:
  explicit ScreenPixels(const RECT& rect)
      : m_width(rect.right - rect.left), m_height(rect.bottom - rect.top),
        m_pixels(static_cast<size_t>(m_width > 0 && m_height > 0 ? m_width * m_height : 0)) {
    if (m_pixels.empty()) return;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, m_width, m_height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, m_width, m_height, screen, rect.left, rect.top, SRCCOPY);
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = m_width;
    info.bmiHeader.biHeight = -m_height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    GetDIBits(memory, bitmap, 0, m_height, m_pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
  }
  int Width() const { return m_width; }
  int Height() const { return m_height; }
  unsigned At(int x, int y) const { return m_pixels[static_cast<size_t>(y * m_width + x)] & 0xFFFFFF; }
  // Text is drawn black: a frame's greys and a focused button's blue are lighter.
  bool Ink(int x, int y) const {
    const unsigned c = At(x, y);
    return ((c >> 16 & 0xFF) * 3 + (c >> 8 & 0xFF) * 6 + (c & 0xFF)) / 10 < 96;
  }

 private:
  int m_width, m_height;
  std::vector<unsigned> m_pixels;
};

RECT ScreenRect(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  return rect;
}

// A button clips its text 3 pixels inside its edge: a text that was cut has ink in the 2 columns
// inside its frame, one that fits keeps clear of them. The focus rectangle runs there too, so the
// button is looked at while another one has the focus.
bool ButtonTextCut(HWND button) {
  const ScreenPixels pixels(ScreenRect(button));
  const int w = pixels.Width(), h = pixels.Height();
  for (int y = 4; y < h - 4; ++y)
    for (int x : {2, 3, w - 4, w - 3})
      if (x >= 0 && x < w && pixels.Ink(x, y)) return true;
  return false;
}

// The focus to control, as the dialog itself moves it (its thread is not ours); then time to paint.
void Focus(HWND frame, HWND control) {
  PostMessageW(frame, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
  Sleep(300);
}

// The last column of the branding text's glyphs, in the frame's coordinates, looked for above and
// below the line's rows (the line itself is no text); -1 with no text.
int BrandingRight(HWND frame, HWND text, const RECT& rule) {
  const RECT onScreen = ScreenRect(text);
  const ScreenPixels pixels(onScreen);
  const RECT in = RectIn(frame, text);
  const unsigned background = pixels.At(pixels.Width() - 1, 0);
  int right = -1;
  for (int y = 0; y < pixels.Height(); ++y) {
    if (in.top + y >= rule.top && in.top + y < rule.bottom) continue;
    for (int x = 0; x < pixels.Width(); ++x)
      if (pixels.At(x, y) != background) right = std::max(right, static_cast<int>(in.left) + x);
  }
  return right;
}

// The faults a user sees on the page shown, read from the screen: a button whose text is cut at its
// edge, the separator line running through the branding text.
int Look(HWND frame) {
  int faults = 0;
  std::vector<HWND> buttons;
  for (HWND control : Controls(frame))
    if (IsWindowVisible(control) && IsPushButton(control) && IsWindowEnabled(control)) buttons.push_back(control);
  HWND focused = GetDlgItem(frame, 1);
  for (HWND button : buttons) {
    if (buttons.size() > 1) Focus(frame, button == buttons.front() ? buttons.back() : buttons.front());
    if (ButtonTextCut(button)) {
      std::printf("cut: the text of button %d (%s) reaches its edge\n", GetDlgCtrlID(button), Utf8(Text(button)).c_str());
      ++faults;
    }
  }
  if (buttons.size() > 1 && IsWindowEnabled(focused)) Focus(frame, focused);
  HWND brandingText = GetDlgItem(frame, 1256);
  for (int id : {1035, 1045}) {
    HWND line = GetDlgItem(frame, id);
    if (!brandingText || !line || !IsWindowVisible(brandingText) || !IsWindowVisible(line)) continue;
    const RECT text = RectIn(frame, brandingText), rule = RectIn(frame, line);
    if (rule.top >= text.bottom || rule.bottom <= text.top) continue;
    const int right = BrandingRight(frame, brandingText, rule);
    if (right >= rule.left && text.left <= rule.right) {
      std::printf("struck: the line %d (from %ld) runs through the branding text (%ld to %d)\n", id, rule.left,
                  text.left, right);
      ++faults;
    }
  }
  std::printf("page: %s\n", Utf8(Text(GetDlgItem(frame, 1))).c_str());
  return faults;
}

void Layout(HWND frame) {
  for (HWND control : Controls(frame)) {
    const RECT rect = RectIn(frame, control);
    const DWORD margins = Kind(control) == L"Edit" ? static_cast<DWORD>(SendMessageW(control, EM_GETMARGINS, 0, 0)) : 0;
    std::printf("%d %s %s (%ld,%ld)-(%ld,%ld) margins %u,%u \"%s\"\n", GetDlgCtrlID(control),
                Utf8(Kind(control)).c_str(), IsWindowVisible(control) ? "shown" : "hidden", rect.left, rect.top,
                rect.right, rect.bottom, LOWORD(margins), HIWORD(margins), Utf8(Text(control)).c_str());
  }
}

// Waits until window is enabled (the Next button, while the files go in), then clicks it.
bool Click(HWND frame, int id) {
  HWND button = GetDlgItem(frame, id);
  for (int i = 0; i < 600 && button && !IsWindowEnabled(button); ++i) Sleep(100);
  if (!button || !IsWindowEnabled(button)) return false;
  SendMessageW(frame, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
  return true;
}

// The question whether to quit, as its own dialog of the installer's process.
HWND Question(HWND frame) {
  DWORD process = 0;
  GetWindowThreadProcessId(frame, &process);
  struct Search {
    DWORD process;
    HWND found;
  } search{process, nullptr};
  EnumWindows(
      [](HWND window, LPARAM context) -> BOOL {
        auto* s = reinterpret_cast<Search*>(context);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        wchar_t kind[16] = {};
        GetClassNameW(window, kind, 16);
        if (owner != s->process || std::wcscmp(kind, L"#32770") != 0 || GetDlgItem(window, 1035) ||
            !IsWindowVisible(window))
          return TRUE;
        s->found = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "look";
  HWND frame = WaitForInstaller();
  if (!frame) {
    std::fprintf(stderr, "no installer window\n");
    return 1;
  }
  if (what == "look") return Look(frame) ? 2 : 0;
  if (what == "layout") {
    Layout(frame);
    return 0;
  }
  if (what == "rect") {
    RECT rect{};
    GetClientRect(frame, &rect);
    MapWindowPoints(frame, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    std::printf("%ld %ld %ld %ld\n", rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    return 0;
  }
  if (what == "settled") {
    HWND next = GetDlgItem(frame, 1);
    for (int i = 0; i < 600 && !IsWindowEnabled(next); ++i) Sleep(100);
    return IsWindowEnabled(next) ? 0 : 1;
  }
  if (what == "next") return Click(frame, 1) ? 0 : 1;
  if (what == "uncheck") {
    for (HWND control : Controls(frame)) {
      const LONG style = GetWindowLongW(control, GWL_STYLE) & BS_TYPEMASK;
      if (Kind(control) == L"Button" && IsWindowVisible(control) && (style == BS_AUTOCHECKBOX || style == BS_CHECKBOX))
        SendMessageW(control, BM_SETCHECK, BST_UNCHECKED, 0);
    }
    return 0;
  }
  if (what == "cancel") {
    // PostMessage: the question that may follow runs its own loop inside the installer's.
    PostMessageW(frame, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(frame, 2)));
    for (int i = 0; i < 50; ++i) {
      Sleep(100);
      if (!IsWindow(frame)) return 0;
      if (HWND question = Question(frame)) {
        PostMessageW(question, WM_COMMAND, MAKEWPARAM(IDYES, BN_CLICKED), 0);
        return 0;
      }
    }
    return 1;
  }
  std::fprintf(stderr, "unknown step %s\n", what.c_str());
  return 2;
}
