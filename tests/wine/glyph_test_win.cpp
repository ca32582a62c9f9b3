// Every window the desktop program shows has a font with glyphs for its texts. Built with the
// program's manifest, so this runs with the program's own code page (UTF-8), which decides the face
// that Wine gives the dialogs' 宋体. CTest runs it in the tests' prefix and in bare default prefixes.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/ui/ui_harness_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/resource.h"

namespace {

std::wstring TextOf(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

std::string Utf8(const std::wstring& wide) {
  std::string utf8(wide.size() * 3 + 1, '\0');
  utf8.resize(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), static_cast<int>(wide.size()),
                                                           utf8.data(), static_cast<int>(utf8.size()), nullptr, nullptr)));
  return utf8;
}

// Wine draws captions itself only for windows it leaves unmanaged; otherwise the window manager
// draws them, from the title as UTF-8, in a font of its own.
bool WineDrawsCaptions() {
  wchar_t value[8] = {};
  DWORD size = sizeof(value);
  return RegGetValueW(HKEY_CURRENT_USER, L"Software\\Wine\\X11 Driver", L"Managed", RRF_RT_REG_SZ, nullptr, value,
                      &size) == ERROR_SUCCESS &&
         (value[0] == L'N' || value[0] == L'n');
}

// One line per visible window under root (root included) whose font lacks a glyph of its text.
std::vector<std::string> WindowsWithoutGlyphs(HWND root) {
  std::vector<HWND> windows{root};
  EnumChildWindows(
      root,
      [](HWND child, LPARAM context) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  std::vector<std::string> faults;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  const std::unique_ptr<std::remove_pointer_t<HFONT>, decltype(&DeleteObject)> captionFont(
      CreateFontIndirectW(&metrics.lfCaptionFont), &DeleteObject);
  for (HWND window : windows) {
    if (!IsWindowVisible(window)) continue;
    const LONG style = GetWindowLongW(window, GWL_STYLE);
    wchar_t kind[64] = {};
    GetClassNameW(window, kind, 64);
    // An icon's text names its resource; nothing of it is drawn.
    if (_wcsicmp(kind, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) continue;
    std::wstring text;
    for (wchar_t c : TextOf(window))
      if (c >= L' ') text.push_back(c);
    if (text.empty()) continue;
    // A caption is drawn in the system's caption font, everything else in the window's own.
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (!(style & WS_CHILD)) {
      if (!WineDrawsCaptions()) continue;
      font = captionFont.get();
    }
    if (!font) font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    std::vector<WORD> glyphs(text.size());
    const DWORD result = GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(),
                                          GGI_MARK_NONEXISTING_GLYPHS);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    std::wstring missing;
    for (std::size_t i = 0; i < glyphs.size(); ++i)
      if (result == GDI_ERROR || glyphs[i] == 0xFFFF) missing.push_back(text[i]);
    if (missing.empty()) continue;
    faults.push_back(Utf8(std::wstring(kind) + L" \"" + text + L"\" in " + face + L" lacks " + missing));
  }
  return faults;
}

std::string Lines(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  return all;
}

class ProgramWindows : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Create());
    app.m_pMainWnd = &dlg;
    main = dlg.GetSafeHwnd();
    ShowWindow(main, SW_SHOW);
  }
  void TearDown() override { uitest::PumpMessages(); }

  // Runs open (which opens a box modally over the main window), checks the box when it shows and
  // closes it with Cancel.
  std::vector<std::string> CheckBox(const std::function<void()>& open) {
    std::vector<std::string> faults;
    uitest::ModalWatcher watcher(main, [&](HWND box) {
      uitest::PumpMessages();
      faults = WindowsWithoutGlyphs(box);
      PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
    });
    open();
    uitest::PumpMessages();
    EXPECT_EQ(watcher.seen.size(), 1u);
    EXPECT_FALSE(watcher.forced);
    return faults;
  }

  CWinApp app;
  CConverterDlg dlg;  // the system's pickers and message boxes, as in the program
  HWND main = nullptr;
};

TEST_F(ProgramWindows, MainDialogInBothModesHasGlyphsForItsTexts) {
  EXPECT_EQ(Lines(WindowsWithoutGlyphs(main)), "");
  uitest::Click(main, IDC_BY_DIRECTORY);
  EXPECT_EQ(Lines(WindowsWithoutGlyphs(main)), "");
}

TEST_F(ProgramWindows, AboutBoxHasGlyphsForItsTexts) {
  EXPECT_EQ(Lines(CheckBox([&] { SendMessageW(main, WM_SYSCOMMAND, IDM_ABOUTBOX, 0); })), "");
}

TEST_F(ProgramWindows, FailureMessageBoxHasGlyphsForItsTexts) {
  uitest::SetItemText(main, IDC_SOURCE_PATH, "C:\\没有这本书.ebk2");
  uitest::SetItemText(main, IDC_TARGET_PATH, "C:\\没有这本书.txt");
  EXPECT_EQ(Lines(CheckBox([&] {
              uitest::Click(main, IDOK);
              uitest::PumpUntil([&] { return !dlg.IsRunning(); });
            })),
            "");
  EXPECT_EQ(uitest::TextOf(main), "Pagewisp转换工具 - 文件转换失败!");
}

TEST_F(ProgramWindows, FilePickerHasGlyphsForItsTexts) {
  EXPECT_EQ(Lines(CheckBox([&] { uitest::Click(main, IDC_BROWSE_SOURCE); })), "");
}

TEST_F(ProgramWindows, FolderPickerHasGlyphsForItsTexts) {
  uitest::Click(main, IDC_BY_DIRECTORY);
  EXPECT_EQ(Lines(CheckBox([&] { uitest::Click(main, IDC_BROWSE_SOURCE); })), "");
}

}  // namespace
