// Message boxes that show their texts whole (ReadableMessageBox, readable_win.h): where the box's own
// font cannot show a text, its texts get a font that can (see readable_font_win.h), its message one
// large enough to draw any name it holds whole (FontForNames), and where a text,
// as drawn, reaches outside the field the box laid it out in, the box grows to hold it. Where every
// text fits, as on Windows, nothing moves.
#ifndef PAGEWISP_UI_READABLE_MESSAGE_BOX_FIT_WIN_H
#define PAGEWISP_UI_READABLE_MESSAGE_BOX_FIT_WIN_H

#include <windows.h>

// The DrawTextW format a static control of this style draws its text with; 0 for one that draws no
// wrapped text or shortens its text on purpose.
UINT StaticTextFormat(LONG_PTR style);

#endif
