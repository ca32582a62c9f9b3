// The windows below a window, for code that looks at or changes every control of a dialog.
#ifndef PAGEWISP_UI_FRAMEWORK_WINDOW_TREE_WIN_H
#define PAGEWISP_UI_FRAMEWORK_WINDOW_TREE_WIN_H

#include <windows.h>

#include <vector>

// Every descendant of parent, at any depth, in the order EnumChildWindows gives them; parent itself
// is not among them.
std::vector<HWND> ChildWindows(HWND parent);

#endif
