#include "ui/readable/readable_font_win.h"

#include <algorithm>
#include <cstdlib>
#include <cwchar>
#include <iterator>
#include <vector>

#include "ui/readable/gdi_win.h"
#include "ui/readable/readable_win.h"
#include "ui/readable/wine_win.h"
#include "ui/window/window_tree_win.h"

namespace {

// Chinese faces in the order they are tried: the template's own first (a system that maps it to a
// face with the glyphs keeps its look), then faces that draw 9-point Chinese with whole strokes.
constexpr const wchar_t* kKnownFaces[] = {L"宋体",
                                          L"SimSun",
                                          L"NSimSun",
                                          L"WenQuanYi Zen Hei Sharp",
                                          L"Microsoft YaHei",
                                          L"WenQuanYi Zen Hei",
                                          L"Noto Sans CJK SC",
                                          L"Noto Serif CJK SC",
                                          L"Droid Sans Fallback",
                                          L"AR PL UMing CN"};

// Faces whose Chinese glyphs at dialog sizes are hand-made bitmaps, by the names GetTextFace may give.
constexpr const wchar_t* kWholeCutFaces[] = {L"宋体", L"SimSun", L"新宋体", L"NSimSun", L"WenQuanYi Zen Hei Sharp",
                                             L"文泉驿点阵正黑"};

// Faces whose bitmap cut draws dense characters with their strokes run together in its 12-pixel
// cells (the foot of 演 merges into the box above it, 浒 loses its middle strokes) and keeps them apart
// from 13 pixels on. The program's own texts are chosen and checked at the dialogs' size, but names
// can hold any character: a window that shows names gets such a face no smaller than that.
constexpr const wchar_t* kCrampedCutFaces[] = {L"WenQuanYi Zen Hei Sharp"};
constexpr int kSmallestNamePixels = 13;

// What every window of the program may come to show: its texts are Chinese.
constexpr wchar_t kChineseSample[] = L"转换文件目录";

// The text a window draws in its own font: a caption is drawn in the system's caption font, and an
// icon's or picture's text names a resource.
std::wstring ShownText(HWND window) {
  const LONG_PTR style = GetWindowLongPtrW(window, GWL_STYLE);
  if (!(style & WS_CHILD)) return {};
  wchar_t kind[16] = {};
  GetClassNameW(window, kind, 16);
  const LONG_PTR type = style & SS_TYPEMASK;
  if (_wcsicmp(kind, L"Static") == 0 && (type == SS_ICON || type == SS_BITMAP || type == SS_ENHMETAFILE)) return {};
  return WindowText(window);
}

// Lists, trees and combo boxes show names of their own: the user's files and folders, which may be
// Chinese whatever the window's text says (a list view has none).
// A list view's header is drawn in the list's font, and keeps it.
constexpr const wchar_t* kNameShowingKinds[] = {L"SysListView32", L"SysHeader32", L"SysTreeView32", L"ListBox",
                                                L"ComboBox",      L"ComboBoxEx32", L"ComboLBox"};

bool ShowsNames(HWND window) {
  wchar_t kind[32] = {};
  GetClassNameW(window, kind, 32);
  return std::any_of(std::begin(kNameShowingKinds), std::end(kNameShowingKinds),
                     [&](const wchar_t* names) { return _wcsicmp(kind, names) == 0; });
}

// What a window's font is judged by: the text it shows, and Chinese names where it shows names.
std::wstring JudgedText(HWND window) {
  return ShowsNames(window) ? ShownText(window) + kChineseSample : ShownText(window);
}

bool HasChinese(std::wstring_view text) {
  return std::any_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x3400 && c <= 0x9FFF; });
}

bool IsWholeCutFace(const wchar_t* face) {
  return std::any_of(std::begin(kWholeCutFaces), std::end(kWholeCutFaces),
                     [&](const wchar_t* whole) { return _wcsicmp(whole, face) == 0; });
}

// The face the system draws font with, whatever face it asked for.
std::wstring ResolvedFace(HFONT font) {
  MemoryDc dc;
  if (!dc.Get()) return {};
  HGDIOBJ old = SelectObject(dc.Get(), font);
  wchar_t face[LF_FACESIZE] = {};
  GetTextFaceW(dc.Get(), LF_FACESIZE, face);
  SelectObject(dc.Get(), old);
  return face;
}

bool FaceShows(const LOGFONTW& like, const std::wstring& face, std::wstring_view text) {
  LOGFONTW font = like;
  SetFace(font, face);
  font.lfCharSet = DEFAULT_CHARSET;
  OwnedFont made(font);
  return made.Get() && FontShowsText(made.Get(), text);
}

// The height of font's em square in pixels: what a negative height asks for, else the cell less its
// leading.
int EmPixels(HFONT font, const LOGFONTW& asked) {
  if (asked.lfHeight < 0) return -asked.lfHeight;
  MemoryDc dc;
  if (!dc.Get()) return 0;
  HGDIOBJ old = SelectObject(dc.Get(), font);
  TEXTMETRICW metrics{};
  const bool measured = GetTextMetricsW(dc.Get(), &metrics);
  SelectObject(dc.Get(), old);
  return measured ? metrics.tmHeight - metrics.tmInternalLeading : 0;
}

// The naming table of the face that draws font: what tells faces apart where a replacement keeps
// the name asked for (Wine's 宋体 drawn by WenQuanYi Zen Hei Sharp is named 宋体).
std::vector<char> NamingTable(HFONT font) {
  constexpr DWORD kName = 0x656D616E;  // 'name', as the bytes lie in a DWORD
  MemoryDc dc;
  if (!dc.Get()) return {};
  HGDIOBJ old = SelectObject(dc.Get(), font);
  std::vector<char> table;
  const DWORD size = GetFontData(dc.Get(), kName, 0, nullptr, 0);
  if (size != GDI_ERROR && size > 0) {
    table.resize(size);
    if (GetFontData(dc.Get(), kName, 0, table.data(), size) != size) table.clear();
  }
  SelectObject(dc.Get(), old);
  return table;
}

// Whether font is drawn from a bitmap cut too small for every name to show whole.
bool CrampsNames(HFONT font) {
  LOGFONTW asked{};
  if (!font || !GetObjectW(font, sizeof(asked), &asked) || EmPixels(font, asked) >= kSmallestNamePixels) return false;
  const std::vector<char> drawnBy = NamingTable(font);
  return !drawnBy.empty() && std::any_of(std::begin(kCrampedCutFaces), std::end(kCrampedCutFaces), [&](const wchar_t* face) {
    LOGFONTW cramped = asked;
    SetFace(cramped, face);
    cramped.lfCharSet = DEFAULT_CHARSET;
    OwnedFont made(cramped);
    // A system without the face gives another for it, which may be the one font has.
    return made.Get() && _wcsicmp(ResolvedFace(made.Get()).c_str(), face) == 0 && NamingTable(made.Get()) == drawnBy;
  });
}

// Whether window's font shows what the window shows whole.
bool ShowsWhole(HWND window) {
  HFONT font = WindowFont(window);
  return FontDrawsWhole(font, JudgedText(window)) && !(ShowsNames(window) && CrampsNames(font));
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
  auto* faces = reinterpret_cast<std::vector<std::wstring>*>(context);
  // Faces starting with '@' are the vertical forms: their glyphs lie on their side.
  if (font->lfFaceName[0] != L'@') faces->emplace_back(font->lfFaceName);
  return 1;
}

}  // namespace

bool FontLosesStrokes(HFONT font, std::wstring_view text) {
  if (!HasChinese(text) || !UnderWine()) return false;
  return !IsWholeCutFace(ResolvedFace(font).c_str());
}

bool FontDrawsWhole(HFONT font, std::wstring_view text) {
  return FontShowsText(font, text) && !FontLosesStrokes(font, text);
}

std::wstring FaceDrawingWhole(const LOGFONTW& like, std::wstring_view text) {
  std::wstring face = FaceShowingText(like, text);
  // Under Wine a face without a bitmap cut is no better than the one asked for, which has the glyphs.
  if (!face.empty() && HasChinese(text) && UnderWine() && !IsWholeCutFace(face.c_str())) {
    LOGFONTW asked = like;
    OwnedFont made(asked);
    if (made.Get() && FontShowsText(made.Get(), text)) return {};
  }
  return face;
}

HFONT FontForNames(HFONT font) {
  LOGFONTW like{};
  if (!CrampsNames(font) || !GetObjectW(font, sizeof(like), &like)) return nullptr;
  like.lfHeight = -kSmallestNamePixels;
  like.lfWidth = 0;
  OwnedFont larger(like);
  return larger.Get() && !CrampsNames(larger.Get()) ? larger.Release() : nullptr;
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi;
}

void SetFace(LOGFONTW& font, const std::wstring& face) {
  wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  font.lfFaceName[LF_FACESIZE - 1] = L'\0';
}

bool FontShowsText(HFONT font, std::wstring_view text) {
  std::wstring shown;
  for (wchar_t c : text)
    if (c >= L' ') shown.push_back(c);
  if (shown.empty()) return true;
  MemoryDc dc;
  if (!dc.Get()) return true;  // nothing to measure with: leave the font alone
  HGDIOBJ old = SelectObject(dc.Get(), font);
  std::vector<WORD> glyphs(shown.size());
  const DWORD found = GetGlyphIndicesW(dc.Get(), shown.c_str(), static_cast<int>(shown.size()), glyphs.data(),
                                       GGI_MARK_NONEXISTING_GLYPHS);
  SelectObject(dc.Get(), old);
  if (found == GDI_ERROR) return true;
  for (WORD glyph : glyphs)
    if (glyph == 0xFFFF) return false;
  return true;
}

std::wstring FaceShowingText(const LOGFONTW& like, std::wstring_view text) {
  for (const wchar_t* face : kKnownFaces)
    if (FaceShows(like, face, text)) return face;
  std::vector<std::wstring> faces;
  MemoryDc dc;
  LOGFONTW wanted{};
  wanted.lfCharSet = GB2312_CHARSET;
  if (dc.Get()) EnumFontFamiliesExW(dc.Get(), &wanted, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  for (const std::wstring& face : faces)
    if (FaceShows(like, face, text)) return face;
  return {};
}

ReadableFonts::~ReadableFonts() {
  for (HFONT font : m_fonts) DeleteObject(font);
}

HFONT ReadableFonts::FontLike(HFONT font, std::wstring_view text, bool names) {
  LOGFONTW like{};
  if (!GetObjectW(font, sizeof(like), &like)) return nullptr;
  // The Chinese faces draw every stroke from 9 points up; at the 8 points of the system's dialog
  // font some characters lose strokes (under Wine 件 becomes a thin mark), so the replacement is no
  // smaller than that.
  const int smallest = MulDiv(9, ScreenDpi(), 72);
  if (std::abs(like.lfHeight) < smallest) {
    like.lfHeight = -smallest;
    like.lfWidth = 0;
  }
  for (HFONT made : m_fonts) {
    LOGFONTW mine{};
    GetObjectW(made, sizeof(mine), &mine);
    if (mine.lfHeight == like.lfHeight && mine.lfWeight == like.lfWeight && FontDrawsWhole(made, text) &&
        !(names && CrampsNames(made)))
      return made;
  }
  const std::wstring face = FaceDrawingWhole(like, text);
  if (face.empty()) return nullptr;
  SetFace(like, face);
  like.lfCharSet = DEFAULT_CHARSET;
  OwnedFont made(like);
  if (!made.Get()) return nullptr;
  if (names) {
    const OwnedFont larger(FontForNames(made.Get()));
    if (larger.Get()) return FontLike(larger.Get(), text, names);
  }
  m_fonts.push_back(made.Release());
  return m_fonts.back();
}

bool ReadableFonts::FixNames(HWND window) {
  HFONT larger = FontForNames(WindowFont(window));
  if (!larger) return false;
  m_fonts.push_back(larger);
  SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(larger), TRUE);
  return true;
}

bool ReadableFonts::Fix(HWND root) {
  std::vector<HWND> windows = ChildWindows(root);
  windows.insert(windows.begin(), root);
  bool unreadable = false;
  for (HWND window : windows) unreadable = unreadable || !ShowsWhole(window);
  if (!unreadable) return false;

  bool replaced = false;
  for (HWND window : windows) {
    const std::wstring text = std::wstring(kChineseSample) + ShownText(window);
    HFONT font = WindowFont(window);
    if (FontShowsText(font, text) && ShowsWhole(window)) continue;
    if (HFONT readable = FontLike(font, text, ShowsNames(window))) {
      SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(readable), TRUE);
      replaced = true;
    }
  }
  return replaced;
}
