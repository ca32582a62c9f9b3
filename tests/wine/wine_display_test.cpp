// What window tests rely on under Wine: a display to open windows on, and the font that the
// dialogs ask for, 宋体, drawing Chinese characters instead of empty boxes.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

struct FontChoice {
  std::wstring face;
  std::wstring glyphsOf;  // characters the chosen font must have
};

FontChoice ChooseFont(const wchar_t* face, const std::wstring& text) {
  FontChoice choice;
  HDC dc = CreateCompatibleDC(nullptr);
  LOGFONTW request = {};
  request.lfHeight = -12;
  request.lfCharSet = DEFAULT_CHARSET;
  wcscpy_s(request.lfFaceName, face);
  HFONT font = CreateFontIndirectW(&request);
  HGDIOBJ previous = SelectObject(dc, font);
  wchar_t chosen[LF_FACESIZE] = {};
  GetTextFaceW(dc, LF_FACESIZE, chosen);
  choice.face = chosen;
  std::vector<WORD> glyphs(text.size());
  GetGlyphIndicesW(dc, text.c_str(), static_cast<int>(text.size()), glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS);
  for (size_t i = 0; i < text.size(); ++i) {
    if (glyphs[i] != 0xFFFF) choice.glyphsOf += text[i];
  }
  SelectObject(dc, previous);
  DeleteObject(font);
  DeleteDC(dc);
  return choice;
}

TEST(WineDisplay, FontsOfDialogsAndCaptionsAreThere) {
  // Wine has no font named 宋体; only the prefix's font replacement answers to it. Without it a
  // Chinese locale happens to pick another Chinese font, but others pick one without the glyphs.
  // Marlett draws the caption buttons; Tahoma is what dialogs get for MS Shell Dlg.
  struct Case {
    const wchar_t* face;
    std::wstring text;
  };
  const Case cases[] = {
      {L"宋体", L"转换失败Pagewisp"},
      {L"Marlett", L"r"},
      {L"Tahoma", L"Pagewisp"},
  };
  for (const Case& c : cases) {
    FontChoice choice = ChooseFont(c.face, c.text);
    EXPECT_EQ(choice.face, c.face);
    EXPECT_EQ(choice.glyphsOf, c.text) << "glyphs missing in the font chosen for " << testing::PrintToString(std::wstring(c.face));
  }
}

}  // namespace
