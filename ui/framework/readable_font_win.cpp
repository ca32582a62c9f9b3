#include "ui/framework/readable_font_win.h"

#include <cstring>
#include <cwchar>
#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <optional>
#include <utility>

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

class MemoryDc {
public:
  MemoryDc() : m_dc(CreateCompatibleDC(nullptr)) {}
  ~MemoryDc() {
    if (m_dc) DeleteDC(m_dc);
  }
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;
  HDC Get() const { return m_dc; }

private:
  HDC m_dc;
};

class OwnedFont {
public:
  explicit OwnedFont(const LOGFONTW& font) : m_font(CreateFontIndirectW(&font)) {}
  ~OwnedFont() {
    if (m_font) DeleteObject(m_font);
  }
  OwnedFont(const OwnedFont&) = delete;
  OwnedFont& operator=(const OwnedFont&) = delete;
  HFONT Get() const { return m_font; }
  HFONT Release() { return std::exchange(m_font, nullptr); }

private:
  HFONT m_font;
};

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  text.resize(static_cast<std::size_t>(GetWindowTextW(window, text.data(), length + 1)));
  return text;
}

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

HFONT FontOf(HWND window) {
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
  return font ? font : static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

int ScreenDpi() {
  HDC screen = GetDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  return dpi;
}

bool SameFace(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b) == 0; }

void SetFace(LOGFONTW& font, const std::wstring& face) {
  wcsncpy(font.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  font.lfFaceName[LF_FACESIZE - 1] = L'\0';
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

// A little-endian reader over a dialog template resource, stopping at its end.
class TemplateReader {
public:
  TemplateReader(const unsigned char* data, std::size_t size) : m_data(data), m_size(size) {}
  bool Skip(std::size_t bytes) {
    if (bytes > m_size - m_at) return Fail();
    m_at += bytes;
    return true;
  }
  std::optional<std::uint16_t> Word() {
    if (m_size - m_at < 2) return Fail(), std::nullopt;
    std::uint16_t value;
    std::memcpy(&value, m_data + m_at, 2);
    m_at += 2;
    return value;
  }
  std::optional<std::uint32_t> Dword() {
    const auto low = Word(), high = Word();
    if (!low || !high) return std::nullopt;
    return static_cast<std::uint32_t>(*low) | (static_cast<std::uint32_t>(*high) << 16);
  }
  // A string, or an ordinal (returned empty), or nothing.
  std::wstring NameOrOrdinal() {
    const auto first = Word();
    if (!first || *first == 0) return {};
    if (*first == 0xFFFF) {
      Skip(2);
      return {};
    }
    std::wstring text(1, static_cast<wchar_t>(*first));
    return text + String();
  }
  std::wstring String() {
    std::wstring text;
    for (auto c = Word(); c && *c != 0; c = Word()) text.push_back(static_cast<wchar_t>(*c));
    return text;
  }
  void AlignTo4() { m_at = std::min(m_size, (m_at + 3) & ~std::size_t{3}); }
  std::size_t At() const { return m_at; }
  bool Ok() const { return m_ok; }

private:
  bool Fail() {
    m_ok = false;
    m_at = m_size;
    return false;
  }
  const unsigned char* m_data;
  std::size_t m_size;
  std::size_t m_at = 0;
  bool m_ok = true;
};

}  // namespace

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
  for (HWND window : windows) unreadable = unreadable || !FontShowsText(FontOf(window), ShownText(window));
  if (!unreadable) return false;

  bool replaced = false;
  for (HWND window : windows) {
    const std::wstring text = std::wstring(kChineseSample) + ShownText(window);
    HFONT font = FontOf(window);
    if (FontShowsText(font, text)) continue;
    if (HFONT readable = FontLike(font, text)) {
      SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(readable), TRUE);
      replaced = true;
    }
  }
  return replaced;
}

std::vector<DWORD> ReadableDialogTemplate(HINSTANCE module, UINT templateId) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
  if (!found) return {};
  const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
  const std::size_t size = SizeofResource(module, found);
  if (!data || size == 0) return {};

  TemplateReader in(data, size);
  const auto first = in.Word(), second = in.Word();
  if (!first || !second) return {};
  const bool extended = *first == 1 && *second == 0xFFFF;
  std::uint32_t style = 0;
  if (extended) {
    in.Skip(8);  // help id, extended style
    style = in.Dword().value_or(0);
  } else {
    style = static_cast<std::uint32_t>(*first) | (static_cast<std::uint32_t>(*second) << 16);
    in.Skip(4);  // extended style
  }
  const std::uint16_t count = in.Word().value_or(0);
  in.Skip(8);  // position and size
  in.NameOrOrdinal();  // menu
  in.NameOrOrdinal();  // class
  std::wstring texts = in.String();
  if (!(style & DS_SETFONT)) return {};
  const std::uint16_t points = in.Word().value_or(0);
  std::uint16_t weight = FW_NORMAL;
  std::uint8_t italic = 0, charset = DEFAULT_CHARSET;
  if (extended) {
    weight = in.Word().value_or(FW_NORMAL);
    const std::uint16_t italicAndCharset = in.Word().value_or(0);
    italic = static_cast<std::uint8_t>(italicAndCharset & 0xFF);
    charset = static_cast<std::uint8_t>(italicAndCharset >> 8);
  }
  const std::size_t faceAt = in.At();
  const std::wstring face = in.String();
  in.AlignTo4();
  const std::size_t itemsAt = in.At();
  for (std::uint16_t i = 0; i < count && in.Ok(); ++i) {
    in.AlignTo4();
    in.Skip(extended ? 24 : 18);  // help id, styles, position, size and id
    in.NameOrOrdinal();           // class
    texts += in.NameOrOrdinal();
    in.Skip(in.Word().value_or(0));
  }
  if (!in.Ok() || points == 0x7FFF) return {};

  // The font the dialog manager makes from the template.
  LOGFONTW asked{};
  asked.lfHeight = -MulDiv(points, ScreenDpi(), 72);
  asked.lfWeight = weight;
  asked.lfItalic = italic;
  asked.lfCharSet = charset;
  SetFace(asked, face);
  {
    OwnedFont made(asked);
    if (!made.Get() || FontShowsText(made.Get(), texts)) return {};
  }
  const std::wstring readable = FaceShowingText(asked, texts);
  if (readable.empty() || SameFace(readable.c_str(), face.c_str())) return {};

  // Header up to the face, the new face, then the items as they were: both start on a 4-byte
  // boundary, so every item keeps its own alignment.
  std::vector<unsigned char> bytes(data, data + faceAt);
  const auto* faceBytes = reinterpret_cast<const unsigned char*>(readable.c_str());
  bytes.insert(bytes.end(), faceBytes, faceBytes + (readable.size() + 1) * sizeof(wchar_t));
  bytes.resize((bytes.size() + 3) & ~std::size_t{3}, 0);
  bytes.insert(bytes.end(), data + itemsAt, data + size);
  std::vector<DWORD> result((bytes.size() + 3) / 4, 0);
  std::memcpy(result.data(), bytes.data(), bytes.size());
  return result;
}

namespace {

// The fonts of the message box being shown on this thread; the hook procedure has no context argument.
thread_local ReadableFonts* t_boxFonts = nullptr;

// The DrawTextW format a static control draws its text with; 0 for one that draws no wrapped text
// or shortens its text on purpose.
UINT StaticTextFormat(LONG_PTR style) {
  UINT format = DT_WORDBREAK | DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_LEFT: format |= DT_LEFT; break;
    case SS_CENTER: format |= DT_CENTER; break;
    case SS_RIGHT: format |= DT_RIGHT; break;
    default: return 0;
  }
  if (style & (SS_CENTERIMAGE | SS_ELLIPSISMASK)) return 0;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
  return format;
}

// Where text laid out in a client area of width x height reaches, in that area's coordinates: the
// union of the box DrawTextW lays it out in and the pixels it draws. A glyph can reach past its
// advance (under Wine the bitmap cut of the Chinese face draws some three pixels past it), and the
// static clips what does; so the pixels are drawn here, unclipped, and looked at.
RECT TextReach(HFONT font, const std::wstring& text, UINT format, int width, int height) {
  RECT reach{0, 0, width, 0};
  MemoryDc dc;
  if (!dc.Get()) return {0, 0, width, height};  // nothing to measure with: take the layout as right
  HGDIOBJ oldFont = SelectObject(dc.Get(), font);
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &reach, format | DT_CALCRECT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.Get(), &metrics);
  // Room all round for strokes outside the layout; black on white.
  const int pad = 2 * std::max<int>(metrics.tmHeight, metrics.tmMaxCharWidth);
  const int canvasWidth = width + 2 * pad;
  const int canvasHeight = std::max<int>(height, reach.bottom) + 2 * pad;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = canvasWidth;
  info.bmiHeader.biHeight = -canvasHeight;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (canvas && bits) {
    HGDIOBJ oldBitmap = SelectObject(dc.Get(), canvas);
    RECT all{0, 0, canvasWidth, canvasHeight};
    FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    SetBkMode(dc.Get(), TRANSPARENT);
    RECT layout{pad, pad, pad + width, pad + height};
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &layout, format | DT_NOCLIP);
    GdiFlush();
    const auto* pixels = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < canvasHeight; ++y)
      for (int x = 0; x < canvasWidth; ++x) {
        // Half a stroke or more; the faint fringe of smoothed glyphs is no loss where it is cut.
        const unsigned char* pixel = pixels + (static_cast<std::size_t>(y) * canvasWidth + x) * 4;
        if (pixel[0] + pixel[1] + pixel[2] >= 3 * 128) continue;
        reach.left = std::min<LONG>(reach.left, x - pad);
        reach.top = std::min<LONG>(reach.top, y - pad);
        reach.right = std::max<LONG>(reach.right, x - pad + 1);
        reach.bottom = std::max<LONG>(reach.bottom, y - pad + 1);
      }
    SelectObject(dc.Get(), oldBitmap);
  }
  if (canvas) DeleteObject(canvas);
  SelectObject(dc.Get(), oldFont);
  return reach;
}

RECT WorkArea(HWND window) {
  MONITORINFO screen{};
  screen.cbSize = sizeof(screen);
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &screen)) return screen.rcWork;
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT RectIn(HWND window, HWND parent) {
  RECT at{};
  GetWindowRect(window, &at);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&at), 2);
  return at;
}

// Makes every text of the box show whole. The box was laid out for its texts as the system measures
// them; where a text reaches outside its static (strokes past the advances, or a font replaced after
// the layout), the static grows to hold it, what lies below moves down, the buttons stay centred and
// the box grows about its centre. After a font was replaced the layout was made for another font
// (one that measured each missing glyph as a narrow box), so a text that no longer fits may also
// take longer lines, up to half the screen's width, instead of wrapping in the field made for it.
// Where every text fits, as on Windows, nothing moves.
void FitTexts(HWND box, bool fontsReplaced) {
  for (HWND text = GetWindow(box, GW_CHILD); text; text = GetWindow(text, GW_HWNDNEXT)) {
    wchar_t kind[16] = {};
    GetClassNameW(text, kind, 16);
    const UINT format = StaticTextFormat(GetWindowLongPtrW(text, GWL_STYLE));
    if (_wcsicmp(kind, L"Static") != 0 || format == 0 || GetWindowTextLengthW(text) == 0) continue;
    const std::wstring shown = WindowText(text);
    const HFONT font = FontOf(text);
    RECT client{};
    GetClientRect(text, &client);
    int width = client.right, height = client.bottom, left = 0, up = 0;
    if (fontsReplaced) {
      const RECT asLaidOut = TextReach(font, shown, format, width, height);
      if (asLaidOut.left < 0 || asLaidOut.top < 0 || asLaidOut.right > width || asLaidOut.bottom > height) {
        const RECT work = WorkArea(box);
        const int longest = (work.right - work.left) / 2;
        width = std::max<int>(width, std::min<int>(TextReach(font, shown, format, longest, 0).right, longest));
      }
    }
    // A wider field can wrap the text anew, with other characters at the line ends: measure again.
    for (int tries = 0; tries < 4; ++tries) {
      const RECT reach = TextReach(font, shown, format, width, height);
      const int growLeft = std::max<int>(0, -reach.left), growUp = std::max<int>(0, -reach.top);
      const int growRight = std::max<int>(0, reach.right - width), growDown = std::max<int>(0, reach.bottom - height);
      if (growLeft + growUp + growRight + growDown == 0) break;
      width += growLeft + growRight;
      height += growUp + growDown;
      left += growLeft;
      up += growUp;
    }
    if (width == client.right && height == client.bottom) continue;

    const RECT field = RectIn(text, box);
    left = std::min<int>(left, field.left);  // not out of the box
    up = std::min<int>(up, field.top);
    const int outerWidth = (field.right - field.left) - client.right, outerHeight = (field.bottom - field.top) - client.bottom;
    const RECT grown{field.left - left, field.top - up, field.left - left + width + outerWidth,
                     field.top - up + height + outerHeight};
    const int wider = std::max<int>(0, grown.right - field.right), taller = std::max<int>(0, grown.bottom - field.bottom);
    for (HWND other = GetWindow(box, GW_CHILD); other; other = GetWindow(other, GW_HWNDNEXT)) {
      const RECT at = RectIn(other, box);
      if (other != text && at.top >= field.bottom)
        SetWindowPos(other, nullptr, at.left + wider / 2, at.top + taller, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowPos(text, nullptr, grown.left, grown.top, grown.right - grown.left, grown.bottom - grown.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer{};
    GetWindowRect(box, &outer);
    outer = {outer.left - wider / 2, outer.top - taller / 2, outer.right + (wider - wider / 2),
             outer.bottom + (taller - taller / 2)};
    // On its screen still.
    const RECT work = WorkArea(box);
    const int shiftX = std::max<int>(0, work.left - outer.left) - std::max<int>(0, outer.right - work.right);
    const int shiftY = std::max<int>(0, work.top - outer.top) - std::max<int>(0, outer.bottom - work.bottom);
    OffsetRect(&outer, shiftX, shiftY);
    SetWindowPos(box, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Runs when the box has answered WM_INITDIALOG, where it lays itself out: sooner (at its activation,
// say) its buttons may not be in their places yet, and would later be put where the text now lies.
LRESULT CALLBACK MessageBoxHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && t_boxFonts && sent->message == WM_INITDIALOG) {
    wchar_t kind[16] = {};
    GetClassNameW(sent->hwnd, kind, 16);
    if (std::wcscmp(kind, L"#32770") == 0) {
      ReadableFonts* fonts = std::exchange(t_boxFonts, nullptr);  // the box itself only, not what it opens
      const bool replaced = fonts->Fix(sent->hwnd);
      FitTexts(sent->hwnd, replaced);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int ReadableMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  ReadableFonts fonts;
  ReadableFonts* const outer = std::exchange(t_boxFonts, &fonts);
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, MessageBoxHook, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  if (hook) UnhookWindowsHookEx(hook);
  t_boxFonts = outer;
  return answer;
}
