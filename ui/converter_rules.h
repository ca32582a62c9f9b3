// Pure rules of the converter's main window, kept apart from the window code so they can be checked alone.
#ifndef PAGEWISP_UI_CONVERTER_RULES_H
#define PAGEWISP_UI_CONVERTER_RULES_H

#include "ui/resource.h"

// The system keeps the low four bits of a system command for itself, so the about item's id must
// leave them clear to be told apart at all.
static_assert((IDM_ABOUTBOX & 0xF) == 0 && IDM_ABOUTBOX < 0xF000, "IDM_ABOUTBOX must be a system menu id");

// Whether a system command is the about item: the low four bits and the bits above 15 do not count.
constexpr bool IsAboutCommand(unsigned long long command) { return (command & 0xFFF0) == IDM_ABOUTBOX; }

// Top-left corner at which the minimised window draws its icon, centred in the client area,
// rounding as signed integer division does (toward zero).
struct IconPosition {
  int x;
  int y;
};
constexpr IconPosition MinimisedIconPosition(int clientWidth, int clientHeight, int iconWidth, int iconHeight) {
  return {(clientWidth - iconWidth + 1) / 2, (clientHeight - iconHeight + 1) / 2};
}

#endif
