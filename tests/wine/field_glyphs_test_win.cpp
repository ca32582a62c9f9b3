// The path fields draw every character where they lay it out. A field places its caret, its
// selection and its characters by the advances of its font's metrics; a face whose bitmap cut draws
// a glyph with another advance (under Wine, the Latin letters of WenQuanYi Zen Hei Sharp at 9 points)
// puts the glyph elsewhere: the colon of "Z:\" falls onto the Z. Runs wherever wine_glyph_test runs:
// the tests' prefix and the bare ones.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/wide_text_win.h"
#include "tests/ui/ui_harness_win.h"
#include "tests/wine/ink_pieces_win.h"
#include "ui/converter_dlg.h"
#include "ui/framework/app_win.h"
#include "ui/readable/laid_out_glyphs_win.h"
#include "ui/resource.h"

namespace {

// The pixels of field in which it draws ink when it shows text, row by row, as it paints itself into
// a memory device context (WM_PRINTCLIENT), away from the screen and whatever lies over it.
struct FieldInk {
  int width = 0;
  int height = 0;
  std::vector<bool> ink;
  bool At(int x, int y) const { return ink[static_cast<std::size_t>(y) * width + x]; }
};

FieldInk PrintedInk(HWND field, const std::wstring& text) {
  SetWindowTextW(field, text.c_str());
  uitest::PumpMessages();
  RECT client{};
  GetClientRect(field, &client);
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  ReleaseDC(nullptr, screen);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = client.right;
  info.bmiHeader.biHeight = -client.bottom;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(dc, bitmap);
  SendMessageW(field, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT | PRF_ERASEBKGND);
  GdiFlush();
  FieldInk printed{client.right, client.bottom, std::vector<bool>(static_cast<std::size_t>(client.right) * client.bottom)};
  const COLORREF paper = GetSysColor(COLOR_WINDOW);
  for (int y = 0; y < client.bottom; ++y)
    for (int x = 0; x < client.right; ++x) {
      const auto* pixel = static_cast<const unsigned char*>(bits) + (static_cast<std::size_t>(y) * client.right + x) * 4;
      const int away = std::abs(pixel[2] - GetRValue(paper)) + std::abs(pixel[1] - GetGValue(paper)) +
                       std::abs(pixel[0] - GetBValue(paper));
      printed.ink[static_cast<std::size_t>(y) * client.right + x] = away > 3 * 128;
    }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return printed;
}

// The columns of field in which it draws ink when it shows text.
std::vector<bool> InkColumns(HWND field, const std::wstring& text) {
  const FieldInk printed = PrintedInk(field, text);
  std::vector<bool> ink(printed.width, false);
  for (int y = 0; y < printed.height; ++y)
    for (int x = 0; x < printed.width; ++x) ink[x] = ink[x] || printed.At(x, y);
  return ink;
}

class PathFields : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dlg.Create());
    app.m_pMainWnd = &dlg;
    ShowWindow(dlg.GetSafeHwnd(), SW_SHOW);
    uitest::PumpMessages();
  }
  HWND Field(int id) const { return GetDlgItem(dlg.GetSafeHwnd(), id); }

  CWinApp app;
  CConverterDlg dlg;
};

// After a Z, each character of a path shows ink in a column of its own: drawn where the field laid
// it out, it does not vanish into the Z. (Where a glyph is drawn off its place, the colon of "Z:"
// lands on the Z's last column.)
TEST_F(PathFields, EveryCharacterOfAPathShowsBesideTheOneBeforeIt) {
  // Narrow ones, and what paths hold; a face may let a glyph touch the Z by design (its '!' and '-'
  // in WenQuanYi Zen Hei), which is no fault of the field.
  const std::wstring characters = L":\\/.,;|'()[]_1ilIjtf书库红楼梦：";
  for (int id : {IDC_SOURCE_PATH, IDC_TARGET_PATH}) {
    const std::vector<bool> alone = InkColumns(Field(id), L"Z");
    std::wstring hidden;
    for (wchar_t c : characters) {
      const std::vector<bool> both = InkColumns(Field(id), std::wstring(L"Z") + c);
      bool shows = false;
      for (std::size_t x = 0; x < both.size(); ++x) shows = shows || (both[x] && !alone[x]);
      if (!shows) hidden.push_back(c);
    }
    EXPECT_EQ(WideToUtf8(hidden), "") << "field " << id << " hides these after a Z";
  }
}

// Each character of a path leaves ink in its own place in the field: drawn by another face to keep
// it in its place, the hyphen of "Z:\tmp\picker-walk" vanished, as the outlines of WenQuanYi Zen Hei
// draw it blank at 12 pixels.
TEST_F(PathFields, EveryCharacterOfAPathLeavesInkInItsPlace) {
  const std::wstring characters = L"-!~=+#%&@$^`:\\/.,;|'()[]_1ilIjtf书库红楼梦：";
  for (int id : {IDC_SOURCE_PATH, IDC_TARGET_PATH}) {
    std::wstring blank;
    for (wchar_t c : characters) {
      const std::wstring path = std::wstring(L"Z:\\tmp\\picker") + c + L"walk\\书库.ebk2";
      const std::vector<bool> ink = InkColumns(Field(id), path);
      const std::size_t at = path.find(c, 2);
      const int from = LOWORD(SendMessageW(Field(id), EM_POSFROMCHAR, at, 0));
      const int to = std::min<int>(LOWORD(SendMessageW(Field(id), EM_POSFROMCHAR, at + 1, 0)), static_cast<int>(ink.size()));
      if (std::find(ink.begin() + from, ink.begin() + std::max(from, to), true) == ink.begin() + std::max(from, to))
        blank.push_back(c);
    }
    EXPECT_EQ(WideToUtf8(blank), "") << "field " << id << " leaves these blank";
  }
}

// A path names books, whose names may hold any character: the fields draw dense ones with their
// strokes apart, in a line their height holds. Under Wine the 12-pixel cut of WenQuanYi Zen Hei Sharp,
// the size 9 points come to at 96 DPI, runs the strokes of 演 and 浒 together.
TEST_F(PathFields, DenseCharactersOfANameKeepTheirStrokesApartInALineTheFieldHolds) {
  for (int id : {IDC_SOURCE_PATH, IDC_TARGET_PATH}) {
    HFONT font = reinterpret_cast<HFONT>(SendMessageW(Field(id), WM_GETFONT, 0, 0));
    LOGFONTW asked{};
    GetObjectW(font, sizeof(asked), &asked);
    for (wchar_t c : std::wstring(L"演浒")) {
      const FieldInk printed = PrintedInk(Field(id), std::wstring(1, c));
      const int pieces = InkPieces(printed.width, printed.height, [&](int x, int y) { return printed.At(x, y); });
      EXPECT_FALSE(RunTogether(pieces, ReferencePieces(font, c)))
          << "field " << id << " at " << asked.lfHeight << " pixels draws " << WideToUtf8(std::wstring(1, c)) << " in "
          << pieces << " pieces, of " << ReferencePieces(font, c);
    }
    // The line, and the ink of its tallest and deepest characters, inside the field.
    RECT client{}, format{};
    GetClientRect(Field(id), &client);
    SendMessageW(Field(id), EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    HDC dc = GetDC(Field(id));
    HGDIOBJ old = SelectObject(dc, font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(Field(id), dc);
    EXPECT_GE(format.top, 0) << "field " << id;
    EXPECT_LE(format.bottom, client.bottom) << "field " << id;
    EXPECT_GE(format.bottom - format.top, metrics.tmHeight) << "field " << id;
    const FieldInk printed = PrintedInk(Field(id), L"演浒書龘gjpqy|ÅÉ");
    bool edge = false;
    for (int x = 0; x < printed.width; ++x) edge = edge || printed.At(x, 0) || printed.At(x, printed.height - 1);
    EXPECT_FALSE(edge) << "field " << id << " draws ink on its top or bottom row: the line is cut";
  }
}

// The font the fields get draws some characters off their place only where another face draws them
// in place: otherwise the fields would have nothing to draw them with.
TEST_F(PathFields, CharactersDrawnOffTheirPlaceHaveAFaceThatDrawsThemInPlace) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(Field(IDC_SOURCE_PATH), WM_GETFONT, 0, 0));
  std::wstring printable;
  for (wchar_t c = L' '; c < 0x7F; ++c) printable.push_back(c);
  const std::wstring elsewhere = CharactersDrawnElsewhere(font, printable + L"书库红楼梦：");
  if (elsewhere.empty()) return;  // every glyph drawn where it is laid out, as on Windows
  const std::wstring face = FaceDrawingInPlace(font, elsewhere);
  ASSERT_NE(face, L"") << "nothing draws " << WideToUtf8(elsewhere) << " in place";
  LOGFONTW like{};
  GetObjectW(font, sizeof(like), &like);
  wcsncpy(like.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  HFONT inPlace = CreateFontIndirectW(&like);
  EXPECT_EQ(WideToUtf8(CharactersDrawnElsewhere(inPlace, elsewhere)), "") << WideToUtf8(face);
  DeleteObject(inPlace);
}

}  // namespace
