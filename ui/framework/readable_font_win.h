// Fonts that can show the program's texts. A dialog asks for its template's face; in some setups
// (a Wine prefix whose process code page is UTF-8, say) that face resolves to one without Chinese
// glyphs, and every Chinese text turns into boxes. Where the asked-for font has the glyphs, as on
// Windows, nothing here changes anything.
#ifndef PAGEWISP_UI_FRAMEWORK_READABLE_FONT_WIN_H
#define PAGEWISP_UI_FRAMEWORK_READABLE_FONT_WIN_H

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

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

// Pixels per logical inch of the screen, down the screen.
int ScreenDpi();

// Puts face into font's face name, cut to what the name holds.
void SetFace(LOGFONTW& font, const std::wstring& face);

// Owns the fonts made for windows that could not show their texts; they live as long as this does,
// which must be as long as the windows use them.
class ReadableFonts {
public:
  ReadableFonts() = default;
  ~ReadableFonts();
  ReadableFonts(const ReadableFonts&) = delete;
  ReadableFonts& operator=(const ReadableFonts&) = delete;

  // Looks at root and every window below it. When one has a font without glyphs for its text, or one
  // that loses their strokes, each window whose font cannot show Chinese, or loses strokes of its
  // text, gets a font of a face that draws it whole, at its own font's size but no smaller than 9 points.
  // Returns whether any font was replaced.
  bool Fix(HWND root);

private:
  HFONT FontLike(HFONT font, std::wstring_view text);
  std::vector<HFONT> m_fonts;
};

#endif
