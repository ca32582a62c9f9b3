// The windows below a window, and what each shows: how every layer of the desktop program reads a
// window's text, and what code that looks at or changes every control of a dialog starts from.
#ifndef PAGEWISP_UI_WINDOW_WINDOW_TREE_WIN_H
#define PAGEWISP_UI_WINDOW_WINDOW_TREE_WIN_H

#include <windows.h>

#include <string>
#include <vector>

// Every descendant of parent, at any depth, in the order EnumChildWindows gives them; parent itself
// is not among them.
std::vector<HWND> ChildWindows(HWND parent);

// The window's text, whole.
std::wstring WindowText(HWND window);

// The font the window draws its text with: its own, or the system font when it has none.
HFONT WindowFont(HWND window);

#endif
