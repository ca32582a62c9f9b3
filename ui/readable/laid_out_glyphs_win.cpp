#include "ui/readable/laid_out_glyphs_win.h"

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

// Whether the glyph of c as drawn (monochrome, as above) sets any pixel: an outline drawn small
// without hints may leave a thin stroke out altogether (the hyphen of WenQuanYi Zen Hei at 12 pixels).
bool DrawsInk(HDC dc, wchar_t c) {
  GLYPHMETRICS metrics{};
  const DWORD size = GetGlyphOutlineW(dc, c, GGO_BITMAP, &metrics, 0, nullptr, &kIdentity);
  if (size == GDI_ERROR || size == 0) return false;
  std::vector<unsigned char> bits(size);
  if (GetGlyphOutlineW(dc, c, GGO_BITMAP, &metrics, size, bits.data(), &kIdentity) == GDI_ERROR) return false;
  for (unsigned char byte : bits)
    if (byte) return true;
  return false;
}

// The characters of text that font draws with ink and other draws blank.
std::wstring LeftBlank(HDC dc, HFONT font, HFONT other, std::wstring_view text) {
  std::wstring inked;
  HGDIOBJ old = SelectObject(dc, font);
  for (wchar_t c : text)
    if (DrawsInk(dc, c)) inked.push_back(c);
  std::wstring blank;
  SelectObject(dc, other);
  for (wchar_t c : inked)
    if (!DrawsInk(dc, c)) blank.push_back(c);
  SelectObject(dc, old);
  return blank;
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
  std::vector<std::wstring> faces;
  LOGFONTW every{};
  every.lfCharSet = DEFAULT_CHARSET;
  EnumFontFamiliesExW(dc.Get(), &every, CollectFace, reinterpret_cast<LPARAM>(&faces), 0);
  for (const std::wstring& face : faces) {
    LOGFONTW candidate = like;
    SetFace(candidate, face);
    OwnedFont made(candidate);
    if (!made.Get()) continue;
    // What it would leave blank stays with font, as CharactersLeftBlank tells.
    const std::wstring blank = LeftBlank(dc.Get(), font, made.Get(), characters);
    HGDIOBJ old = SelectObject(dc.Get(), made.Get());
    bool inPlace = blank.size() < characters.size();
    for (std::size_t i = 0; i < characters.size() && inPlace; ++i) {
      if (blank.find(characters[i]) != std::wstring::npos) continue;
      Advances advances;
      inPlace = HasGlyph(dc.Get(), characters[i]) && AdvancesOf(dc.Get(), characters[i], advances) &&
                advances.laidOut == laidOut[i] && advances.drawn == laidOut[i];
    }
    SelectObject(dc.Get(), old);
    if (inPlace) return face;
  }
  return {};
}

std::wstring CharactersLeftBlank(HFONT inPlace, HFONT font, std::wstring_view characters) {
  MemoryDc dc;
  if (!dc.Get() || !inPlace || !font) return {};
  return LeftBlank(dc.Get(), font, inPlace, characters);
}
