/*
 * Gathers the handles through a captureless lambda, as EnumChildWindows takes a plain function
 * pointer; the vector travels in the LPARAM.
 */
#include "ui/framework/window_tree_win.h"

std::vector<HWND> ChildWindows(HWND parent) {
  std::vector<HWND> windows;
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM context) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&windows));
  return windows;
}
