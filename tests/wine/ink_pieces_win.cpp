/*
 * Counts a character's separate pieces of ink by flood fill over its drawn pixels, and reports
 * characters whose count falls too far below that of the same face at 48 pixels.
 */
#include "tests/wine/ink_pieces_win.h"

#include <vector>

#include "tests/wine/white_page_win.h"

int InkPieces(int width, int height, const std::function<bool(int x, int y)>& ink) {
  std::vector<char> seen(static_cast<std::size_t>(width) * height, 0);
  int pieces = 0;
  for (int start = 0; start < width * height; ++start) {
    if (seen[start] || !ink(start % width, start / width)) continue;
    ++pieces;
    std::vector<int> open{start};
    // Pixels are marked when pushed, not when popped, so none enters open twice.
    seen[start] = 1;
    while (!open.empty()) {
      const int at = open.back();
      open.pop_back();
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const int x = at % width + dx, y = at / width + dy;
          // The bounds come first: at an edge x or y can be -1, which must not index seen.
          if (x < 0 || y < 0 || x >= width || y >= height || seen[y * width + x] || !ink(x, y)) continue;
          seen[y * width + x] = 1;
          open.push_back(y * width + x);
        }
    }
  }
  return pieces;
}

int InkPieces(HFONT font, wchar_t c) {
  const int side = 96;
  WhitePage page(font, side, side);
  TextOutW(page.Dc(), 8, 8, &c, 1);
  GdiFlush();
  return InkPieces(side, side, [&](int x, int y) { return page.Darkness(x, y) >= 0.5; });
}

int ReferencePieces(HFONT font, wchar_t c) {
  LOGFONTW large{};
  if (!GetObjectW(font, sizeof(large), &large)) return 0;
  // A negative height sets the character height without internal leading; width 0 keeps the face's
  // own proportions.
  large.lfHeight = -48;
  large.lfWidth = 0;
  HFONT reference = CreateFontIndirectW(&large);
  const int pieces = InkPieces(reference, c);
  DeleteObject(reference);
  return pieces;
}

std::wstring CharactersRunTogether(HFONT font, const std::wstring& text) {
  std::wstring together;
  // Against 7 reference pieces, 3 are reported (6 <= 7) and 4 are not.
  for (wchar_t c : text)
    if (RunTogether(InkPieces(font, c), ReferencePieces(font, c))) together.push_back(c);
  return together;
}
