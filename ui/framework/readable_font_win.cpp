#include "ui/framework/readable_font_win.h"

#include <cwchar>
#include <cstdlib>

#include "ui/framework/gdi_win.h"
#include "ui/framework/window_tree_win.h"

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

bool FaceShows(const LOGFONTW& like, const std::wstring& face, std::wstring_view text) {
  LOGFONTW font = like;
  SetFace(font, face);
  font.lfCharSet = DEFAULT_CHARSET;
  OwnedFont made(font);
  return made.Get() && FontShowsText(made.Get(), text);
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
  auto* faces = reinterpret_cast<std::vector<std::wstring>*>(context);
  // Faces starting with '@' are the vertical forms: their glyphs lie on their side.
  if (font->lfFaceName[0] != L'@') faces->emplace_back(font->lfFaceName);
  return 1;
}

}  // namespace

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

HFONT ReadableFonts::FontLike(HFONT font, std::wstring_view text) {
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
    if (mine.lfHeight == like.lfHeight && mine.lfWeight == like.lfWeight && FontShowsText(made, text)) return made;
  }
  const std::wstring face = FaceShowingText(like, text);
  if (face.empty()) return nullptr;
  SetFace(like, face);
  like.lfCharSet = DEFAULT_CHARSET;
  OwnedFont made(like);
  if (!made.Get()) return nullptr;
  m_fonts.push_back(made.Release());
  return m_fonts.back();
}

bool ReadableFonts::Fix(HWND root) {
  std::vector<HWND> windows = ChildWindows(root);
  windows.insert(windows.begin(), root);
  bool unreadable = false;
  for (HWND window : windows) unreadable = unreadable || !FontShowsText(WindowFont(window), ShownText(window));
  if (!unreadable) return false;

  bool replaced = false;
  for (HWND window : windows) {
    const std::wstring text = std::wstring(kChineseSample) + ShownText(window);
    HFONT font = WindowFont(window);
    if (FontShowsText(font, text)) continue;
    if (HFONT readable = FontLike(font, text)) {
      SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(readable), TRUE);
      replaced = true;
    }
  }
  return replaced;
}
