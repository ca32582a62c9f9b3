// Message boxes that show their texts whole: where the box's own font cannot show a text, its texts
// get a font that can (see readable_font_win.h), and where a text, as drawn, reaches outside the field
// the box laid it out in, the box grows to hold it. Where every text fits, as on Windows, nothing moves.
#ifndef PAGEWISP_UI_FRAMEWORK_MESSAGE_BOX_FIT_WIN_H
#define PAGEWISP_UI_FRAMEWORK_MESSAGE_BOX_FIT_WIN_H

#include <windows.h>

#include <string>

// The DrawTextW format a static control of this style draws its text with; 0 for one that draws no
// wrapped text or shortens its text on purpose.
UINT StaticTextFormat(LONG_PTR style);

// MessageBoxW, with its texts made to show whole.
int ReadableMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type);

#endif
