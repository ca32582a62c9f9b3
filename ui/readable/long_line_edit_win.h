// A single-line edit field that shows the start of a line too long for the system to lay out
// (ShowLongLines, readable_win.h).
//
// Wine's edit control lays its line out with ScriptStringAnalyse, which gives up (E_INVALIDARG) on a
// line of more than 255 script runs; the field then draws nothing at all, though it holds the whole
// text. A space-joined list of 20 full paths is such a line: letters, digits, backslashes and blanks
// each make a run of their own. Where that happens, the field's own painting is replaced by a plain
// drawing of the text from its first visible character; its text, and what reads it back, stay as
// they are. Where the system lays the line out but its font draws some glyphs with other advances
// than it lays them out with (laid_out_glyphs_win.h), each character is drawn where the field laid it
// out, those glyphs by a face that keeps to that place, so caret, selection and clicks still meet the
// characters. Where the system lays the line out and draws it so, as on Windows, the field paints
// itself as always.
#ifndef PAGEWISP_UI_READABLE_LONG_LINE_EDIT_WIN_H
#define PAGEWISP_UI_READABLE_LONG_LINE_EDIT_WIN_H

#include <windows.h>

// Whether the system can lay out edit's text in edit's font, as the field itself does.
bool SystemLaysOutLine(HWND edit);

#endif
