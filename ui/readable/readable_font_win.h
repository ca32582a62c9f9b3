// Fonts that can show the program's texts. A dialog asks for its template's face; in some setups
// (a Wine prefix whose process code page is UTF-8, say) that face resolves to one without Chinese
// glyphs, and every Chinese text turns into boxes. Where the asked-for font has the glyphs, as on
// Windows, nothing here changes anything. ReadableFonts (readable_win.h) puts such fonts on windows.
#ifndef PAGEWISP_UI_READABLE_READABLE_FONT_WIN_H
#define PAGEWISP_UI_READABLE_READABLE_FONT_WIN_H

#include <windows.h>

#include <string>
#include <string_view>

// Whether font has a glyph of its own for every character of text (control characters aside).
bool FontShowsText(HFONT font, std::wstring_view text);

// The face, made like `like` in all else, that shows text: a known Chinese face first, then any face
// of the GB2312 character set. Empty when no face does.
std::wstring FaceShowingText(const LOGFONTW& like, std::wstring_view text);

// Whether font draws text's Chinese characters with strokes lost. Wine draws a face that has only
// outlines at dialog sizes without the hinting that keeps strokes apart (请 and 查 lose strokes, 称
// reads as 祢), so there a Chinese text needs a face with hand-made bitmaps for those sizes; Windows'
// Chinese faces carry such bitmaps or hinting, so there this is never true.
bool FontLosesStrokes(HFONT font, std::wstring_view text);

// Whether font has the glyphs of text and loses none of their strokes.
bool FontDrawsWhole(HFONT font, std::wstring_view text);

// FaceShowingText, but where a face that loses strokes is all there is besides the one like names,
// which shows text already, empty: the change would gain nothing.
std::wstring FaceDrawingWhole(const LOGFONTW& like, std::wstring_view text);

// A font like font, at the smallest size at which its face draws any name whole, where font is drawn
// from a bitmap cut too small for that (under Wine, WenQuanYi Zen Hei Sharp below 13 pixels, whose
// 12-pixel cells run strokes of 演 and 浒 together). Null where font draws names whole already, as on
// Windows. The caller owns the font.
HFONT FontForNames(HFONT font);

// Pixels per logical inch of the screen, down the screen.
int ScreenDpi();

// Puts face into font's face name, cut to what the name holds.
void SetFace(LOGFONTW& font, const std::wstring& face);

#endif
