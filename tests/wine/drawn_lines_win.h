// The lines a static control's text is drawn in, read from what DrawTextW draws, and the faults of
// where they break, for the glyph test.
#ifndef PAGEWISP_TESTS_WINE_DRAWN_LINES_WIN_H
#define PAGEWISP_TESTS_WINE_DRAWN_LINES_WIN_H

#include <windows.h>

#include <string>
#include <vector>

// The lines that DrawTextW draws text in, laid out width pixels wide in font with format: recorded in
// an enhanced metafile, one line per row of text it puts out.
std::vector<std::wstring> DrawnLines(HFONT font, const std::wstring& text, UINT format, int width);

// One line per fault in the line ends of the visible text statics under root, as drawn: a Latin word
// (a run of A-Z, a-z, 0-9) parted between two lines, a line that starts with closing punctuation
// (，。！？、；：）」』), a line that ends with opening punctuation (（「『), or characters of the text
// that no line shows.
std::vector<std::string> BadLineBreaks(HWND root);

#endif
