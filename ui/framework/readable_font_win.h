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

// A dialog template from the resources, with its face replaced by one that shows the template's texts
// when the face it names does not. Empty when the template is fine as it is (or cannot be read); the
// dialog is then made from the resource itself. Sizes stay in dialog units, so the layout follows the
// font the dialog gets, as the template intends.
std::vector<DWORD> ReadableDialogTemplate(HINSTANCE module, UINT templateId);

// MessageBoxW, with the box's texts given a font that shows them where the box's own font cannot, and
// the box grown where a text, as drawn, reaches outside the field it was laid out in.
int ReadableMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

#endif
