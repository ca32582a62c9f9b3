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

  // Looks at root and every window below it. When one has a font without glyphs for its text, each
  // window whose font cannot show Chinese gets a font of a face that can, at its own font's size
  // but no smaller than 9 points.
  // Returns whether any font was replaced.
  bool Fix(HWND root);

private:
  HFONT FontLike(HFONT font, std::wstring_view text);
  std::vector<HFONT> m_fonts;
};

#endif
