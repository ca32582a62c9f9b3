// Whether small glyphs keep their strokes apart, told by their separate pieces of ink: strokes that a
// small bitmap cut runs together make fewer pieces than the character has (the 12-pixel cut of
// WenQuanYi Zen Hei Sharp draws 演 in 2 of its 7 and 浒 in 3 of its 6).
#ifndef PAGEWISP_TESTS_WINE_INK_PIECES_WIN_H
#define PAGEWISP_TESTS_WINE_INK_PIECES_WIN_H

#include <windows.h>

#include <functional>
#include <string>

// The separate pieces (8-connected) of the pixels of a width x height picture for which ink is true.
int InkPieces(int width, int height, const std::function<bool(int x, int y)>& ink);

// The pieces of ink, at half darkness and more, of c drawn black on white in font.
int InkPieces(HFONT font, wchar_t c);

// The pieces of c drawn at 48 pixels in the face of font, which keeps every stroke apart.
int ReferencePieces(HFONT font, wchar_t c);

// Whether pieces drawn of a character are too few for its strokes to be apart: no more than half of
// reference, its pieces at 48 pixels. The 13 to 16 pixel cuts of that face keep 4 to 7 of 演's 7 and
// 4 to 5 of 浒's 6.
inline bool RunTogether(int pieces, int reference) { return 2 * pieces <= reference; }

// The characters of text that font draws with strokes run together.
std::wstring CharactersRunTogether(HFONT font, const std::wstring& text);

#endif
