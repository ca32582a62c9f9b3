// What window tests rely on under Wine: a display to open windows on, and the font that the
// dialogs ask for, 宋体, drawing Chinese characters instead of empty boxes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(WineDisplay, WindowsOpenWithChineseTitles) {
  HWND window = CreateWindowExW(0, L"STATIC", L"转换工具", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 120,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(window, nullptr) << "no display: " << GetLastError();
  wchar_t title[16] = {};
  GetWindowTextW(window, title, 16);
  EXPECT_EQ(std::wstring(title), L"转换工具");
  EXPECT_GT(GetSystemMetrics(SM_CXSCREEN), 0);
  DestroyWindow(window);
}

TEST(WineDisplay, DialogFontIsReplacedByChineseFont) {
  HDC dc = CreateCompatibleDC(nullptr);
  ASSERT_NE(dc, nullptr);
  LOGFONTW request = {};
  request.lfHeight = -12;
  request.lfCharSet = DEFAULT_CHARSET;
  wcscpy_s(request.lfFaceName, L"宋体");
  HFONT font = CreateFontIndirectW(&request);
  HGDIOBJ previous = SelectObject(dc, font);

  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, face);
  const wchar_t text[] = L"转换失败";
  WORD glyphs[4] = {};
  DWORD mapped = GetGlyphIndicesW(dc, text, 4, glyphs, GGI_MARK_NONEXISTING_GLYPHS);

  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);

  // Wine has no font of that name; only the prefix's font replacement answers to it. Without it a
  // Chinese locale happens to pick another Chinese font, but others get one without the glyphs.
  EXPECT_EQ(std::wstring(face), L"宋体");
  ASSERT_EQ(mapped, 4u);
  for (WORD glyph : glyphs) EXPECT_NE(glyph, 0xFFFF) << "font chosen for 宋体 lacks Chinese glyphs";
}

}  // namespace
