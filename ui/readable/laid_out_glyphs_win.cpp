#include "ui/readable/laid_out_glyphs_win.h"

#include <algorithm>
#include <vector>

#include "ui/readable/gdi_win.h"
#include "ui/readable/readable_font_win.h"

namespace {

constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The advance that text layout gives c (the metrics) and the one the glyph as drawn takes.
struct Advances {
  int laidOut = 0;
  int drawn = 0;
};

bool AdvancesOf(HDC dc, wchar_t c, Advances& advances) {
  GLYPHMETRICS metrics{};
  if (GetGlyphOutlineW(dc, c, GGO_METRICS, &metrics, 0, nullptr, &kIdentity) == GDI_ERROR) return false;
  advances.laidOut = metrics.gmCellIncX;
  // The monochrome glyph is the one a face with a bitmap cut draws at that size.
  if (GetGlyphOutlineW(dc, c, GGO_BITMAP, &metrics, 0, nullptr, &kIdentity) == GDI_ERROR) return false;
  advances.drawn = metrics.gmCellIncX;
  return true;
}

bool HasGlyph(HDC dc, wchar_t c) {
  WORD glyph = 0;
  return GetGlyphIndicesW(dc, &c, 1, &glyph, GGI_MARK_NONEXISTING_GLYPHS) == 1 && glyph != 0xFFFF;
}

// A white page in dc to draw single characters on, black as a field draws them (smoothed where the
// system smooths), and to tell whether one darkened any pixel past half: an outline drawn small
// without hints may leave a thin stroke out altogether (the hyphen of WenQuanYi Zen Hei at 12 pixels).
class InkPage {
public:
  InkPage(HDC dc, int side) : m_dc(dc), m_side(side) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    m_page = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    if (m_page) m_old = SelectObject(dc, m_page);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
  }
  ~InkPage() {
    if (!m_page) return;
    SelectObject(m_dc, m_old);
    DeleteObject(m_page);
  }
  InkPage(const InkPage&) = delete;
  InkPage& operator=(const InkPage&) = delete;

  // With the font selected into the page's dc; true where nothing can be drawn to tell.
  bool DrawsInk(wchar_t c) {
    if (!m_page) return true;
    RECT all{0, 0, m_side, m_side};
    FillRect(m_dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    TextOutW(m_dc, m_side / 4, m_side / 4, &c, 1);
    GdiFlush();
    const auto* pixel = static_cast<const unsigned char*>(m_bits);
    for (int i = 0; i < m_side * m_side; ++i, pixel += 4)
      if (pixel[0] + pixel[1] + pixel[2] < 3 * 128) return true;
    return false;
  }

private:
  HDC m_dc;
  int m_side;
  HBITMAP m_page = nullptr;
  HGDIOBJ m_old = nullptr;
  void* m_bits = nullptr;
};

int PageSide(HDC dc, HFONT font) {
  HGDIOBJ old = SelectObject(dc, font);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  return 2 * std::max<int>(metrics.tmHeight, metrics.tmMaxCharWidth) + 8;
}

// The characters of inked (which font draws with ink) that other draws blank.
std::wstring LeftBlank(HDC dc, HFONT other, std::wstring_view inked) {
  InkPage page(dc, PageSide(dc, other));
  HGDIOBJ old = SelectObject(dc, other);
  std::wstring blank;
  for (wchar_t c : inked)
    if (!page.DrawsInk(c)) blank.push_back(c);
  SelectObject(dc, old);
  return blank;
}

std::wstring Inked(HDC dc, HFONT font, std::wstring_view text) {
  InkPage page(dc, PageSide(dc, font));
  HGDIOBJ old = SelectObject(dc, font);
  std::wstring inked;
  for (wchar_t c : text)
    if (page.DrawsInk(c)) inked.push_back(c);
  SelectObject(dc, old);
  return inked;
}

int CALLBACK CollectFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM context) {
  auto* faces = reinterpret_cast<std::vector<std::wstring>*>(context);
  // Faces starting with '@' are the vertical forms: their glyphs lie on their side.
  if (font->lfFaceName[0] != L'@') faces->emplace_back(font->lfFaceName);
  return 1;
}

}  // namespace

std::wstring CharactersDrawnElsewhere(HFONT font, std::wstring_view text) {
  MemoryDc dc;
  if (!dc.Get() || !font) return {};
  HGDIOBJ old = SelectObject(dc.Get(), font);
  std::wstring elsewhere;
  for (wchar_t c : text) {
    // Halves of a surrogate pair have no glyph of their own to measure.
    if (c < L' ' || (c >= 0xD800 && c <= 0xDFFF) || elsewhere.find(c) != std::wstring::npos) continue;
    Advances advances;
    if (AdvancesOf(dc.Get(), c, advances) && advances.drawn != advances.laidOut) elsewhere.push_back(c);
  }
  SelectObject(dc.Get(), old);
  return elsewhere;
}

std::wstring FaceDrawingInPlace(HFONT font, std::wstring_view characters) {
  LOGFONTW like{};
  if (characters.empty() || !GetObjectW(font, sizeof(like), &like)) return {};
  MemoryDc dc;
  if (!dc.Get()) return {};
  std::vector<int> laidOut;
  {
    HGDIOBJ old = SelectObject(dc.Get(), font);
    for (wchar_t c : characters) {
      Advances advances;
      AdvancesOf(dc.Get(), c, advances);
      laidOut.push_back(advances.laidOut);
    }
    SelectObject(dc.Get(), old);
  }
  const std::wstring inked = Inked(dc.Get(), font, characters);
  std::vector<std::wstring> faces;
  LOGFONTW every{};
  every.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc.Get(), &every, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  // A face that draws every character is taken first; else the first that draws some, leaving
  // the ones it would draw blank to font (CharactersLeftBlank).
  std::wstring leavingSome;
  for (const std::wstring& face : faces) {
    LOGFONTW candidate = like;
    SetFace(candidate, face);
    OwnedFont made(candidate);
    if (!made.Get()) continue;
    HGDIOBJ old = SelectObject(dc.Get(), made.Get());
    bool inPlace = true;
    for (std::size_t i = 0; i < characters.size() && inPlace; ++i) {
      Advances advances;
      inPlace = HasGlyph(dc.Get(), characters[i]) && AdvancesOf(dc.Get(), characters[i], advances) &&
                advances.laidOut == laidOut[i] && advances.drawn == laidOut[i];
    }
    SelectObject(dc.Get(), old);
    if (!inPlace) continue;
    const std::wstring blank = LeftBlank(dc.Get(), made.Get(), inked);
    if (blank.empty()) return face;
    if (leavingSome.empty() && blank.size() < characters.size()) leavingSome = face;
  }
  return leavingSome;
}

std::wstring CharactersLeftBlank(HFONT inPlace, HFONT font, std::wstring_view characters) {
  MemoryDc dc;
  if (!dc.Get() || !inPlace || !font) return {};
  return LeftBlank(dc.Get(), inPlace, Inked(dc.Get(), font, characters));
}
