#include "ui/readable/long_line_edit_win.h"

#include <commctrl.h>
#include <usp10.h>

#include <algorithm>
#include <string>

#include "ui/readable/readable_win.h"
#include "ui/window/window_tree_win.h"

namespace {

constexpr UINT_PTR kSubclassId = 0x5057;  // any number unique among this field's subclasses

// More characters than the widest field shows in any font: the rest is never drawn.
constexpr std::size_t kDrawnCharacters = 1024;

// The field's background, colours and font as its own painting gets them from the dialog.
HBRUSH PrepareColours(HWND edit, HDC dc) {
  const bool asStatic = (GetWindowLongW(edit, GWL_STYLE) & ES_READONLY) != 0 || !IsWindowEnabled(edit);
  SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
  HBRUSH brush = reinterpret_cast<HBRUSH>(SendMessageW(GetParent(edit), asStatic ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                                                       reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit)));
  if (!brush) {
    brush = GetSysColorBrush(asStatic ? COLOR_3DFACE : COLOR_WINDOW);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  }
  if (!IsWindowEnabled(edit)) SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  return brush;
}

void PaintLine(HWND edit, HDC dc) {
  RECT client{};
  GetClientRect(edit, &client);
  FillRect(dc, &client, PrepareColours(edit, dc));
  RECT format = client;
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  // For a single line this is the first character shown (the field scrolls by characters).
  const std::wstring text = WindowText(edit);
  const std::size_t first =
      std::min(text.size(), static_cast<std::size_t>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)));
  const std::size_t count = std::min(text.size() - first, kDrawnCharacters);
  SetBkMode(dc, TRANSPARENT);
  ExtTextOutW(dc, format.left, format.top, ETO_CLIPPED, &format, text.data() + first, static_cast<UINT>(count),
              nullptr);
}

// Whether a message may have changed the text or its font, so the layout is to be tried again.
bool MayChangeLine(UINT message) {
  switch (message) {
    case WM_SETTEXT:
    case WM_SETFONT:
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO:
    case EM_REPLACESEL:
      return true;
    default:
      return false;
  }
}

// refData: 0 while the system lays the line out, 1 once it gave up, 2 when to be tried again.
LRESULT CALLBACK LongLineProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR refData) {
  switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      if (refData == 2) {
        refData = SystemLaysOutLine(edit) ? 0 : 1;
        SetWindowSubclass(edit, LongLineProc, id, refData);
      }
      if (refData == 0) break;
      if (message == WM_PRINTCLIENT) {
        PaintLine(edit, reinterpret_cast<HDC>(wParam));
      } else {
        PAINTSTRUCT paint{};
        if (HDC dc = BeginPaint(edit, &paint)) PaintLine(edit, dc);
        EndPaint(edit, &paint);
      }
      return 0;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(edit, LongLineProc, id);
      break;
    default:
      if (MayChangeLine(message)) {
        const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
        SetWindowSubclass(edit, LongLineProc, id, 2);
        InvalidateRect(edit, nullptr, TRUE);
        return result;
      }
      break;
  }
  return DefSubclassProc(edit, message, wParam, lParam);
}

}  // namespace

bool SystemLaysOutLine(HWND edit) {
  const std::wstring text = WindowText(edit);
  if (text.empty()) return true;
  HDC dc = GetDC(edit);
  if (!dc) return true;
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0)));
  // As the field lays its line out: room for the glyphs of every character, fallback fonts, links.
  const int length = static_cast<int>(text.size());
  SCRIPT_STRING_ANALYSIS analysis = nullptr;
  const HRESULT result = ScriptStringAnalyse(dc, text.data(), length, length + length / 2 + 16, -1,
                                             SSA_LINK | SSA_FALLBACK | SSA_GLYPHS, -1, nullptr, nullptr, nullptr,
                                             nullptr, nullptr, &analysis);
  if (analysis) ScriptStringFree(&analysis);
  SelectObject(dc, oldFont);
  ReleaseDC(edit, dc);
  return SUCCEEDED(result);
}

bool ShowLongLines(HWND edit) { return SetWindowSubclass(edit, LongLineProc, kSubclassId, 2) != FALSE; }
