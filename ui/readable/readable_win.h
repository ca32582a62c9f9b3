// Chinese texts that show whole where the system would lose them: a face without their glyphs, a
// face that loses their strokes at dialog sizes, a message box laid out for another font, a field
// whose line is too long for the system's text layout. These are the calls the layers above make;
// where the system shows every text whole, as on Windows, each of them leaves everything as it is.
#ifndef PAGEWISP_UI_READABLE_READABLE_WIN_H
#define PAGEWISP_UI_READABLE_READABLE_WIN_H

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

// The dialog template templateId of module with its face replaced by one that shows the template's
// texts, where the face it names does not. Empty when the template is fine as it is (or cannot be
// read): the dialog is then made from the resource itself. Sizes stay in dialog units, so the layout
// follows the font the dialog gets, as the template intends.
std::vector<DWORD> ReadableDialogTemplate(HINSTANCE module, UINT templateId);

// MessageBoxW, with its texts made to show whole.
int ReadableMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

// For the windows the system makes itself (the pickers): owns the fonts made for windows that could
// not show their texts; they live as long as this does, which must be as long as the windows use them.
class ReadableFonts {
public:
  ReadableFonts() = default;
  ~ReadableFonts();
  ReadableFonts(const ReadableFonts&) = delete;
  ReadableFonts& operator=(const ReadableFonts&) = delete;

  // Looks at root and every window below it. When one has a font without glyphs for its text, or one
  // that loses their strokes, each window whose font cannot show Chinese, or loses strokes of its
  // text, gets a font of a face that draws it whole, at its own font's size but no smaller than 9 points;
  // a window that shows names (a list, its header, a combo box) no smaller than a size at which that
  // face draws any name whole.
  // Returns whether any font was replaced.
  bool Fix(HWND root);

  // Gives window, which shows names whatever else its text holds (a message naming a book), a font
  // of its own font's face no smaller than a size at which that face draws any name whole, where its
  // font is smaller. Returns whether the font was replaced.
  bool FixNames(HWND window);

private:
  // names: the font is for a window that shows names, which can hold any character.
  HFONT FontLike(HFONT font, std::wstring_view text, bool names);
  std::vector<HFONT> m_fonts;
};

// Watches the single-line field edit for the rest of its life and draws the start of its line where
// the system cannot lay the line out, and each character where the field laid it out where the
// font would draw it elsewhere (see long_line_edit_win.h). The field shows names, so it draws them no
// smaller than a size at which its font's face draws any name whole (FontForNames), whatever font it
// is given. False when it cannot watch it; the
// field then paints as before.
bool ShowLongLines(HWND edit);

#endif
