#include "ui/readable/long_line_edit_win.h"

#include <commctrl.h>
#include <usp10.h>

#include <algorithm>
#include <string>
#include <utility>

#include "ui/readable/laid_out_glyphs_win.h"
#include "ui/readable/readable_font_win.h"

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

// How the field is painted, worked out again when its text or font may have changed.
struct FieldPainting {
  enum class Mode { kSystem, kPlainLine, kInPlace, kToBeWorkedOut } mode = Mode::kToBeWorkedOut;
  // For kInPlace: the characters the field's font draws elsewhere than it lays them out, and the
  // font that draws them in place (null where none does; they are then drawn as the field would).
  std::wstring elsewhere;
  std::wstring drawnInPlace;  // those of elsewhere that inPlace draws; the rest it would leave blank
  HFONT laidOutFont = nullptr;
  HFONT inPlace = nullptr;
  // The font the field was given in place of one too small to draw every name whole.
  HFONT forNames = nullptr;
  ~FieldPainting() {
    if (inPlace) DeleteObject(inPlace);
    if (forNames) DeleteObject(forNames);
  }
};

// The field shows names, which may hold any character: a font whose cut runs the strokes of some
// together at its size gives way to a larger one of its face (FontForNames). The font it replaces
// goes once the field has the new one.
WPARAM FontForField(FieldPainting& painting, WPARAM given, HFONT& retired) {
  HFONT font = reinterpret_cast<HFONT>(given);
  if (!font || font == painting.forNames) return given;
  HFONT larger = FontForNames(font);
  if (!larger) return given;
  retired = std::exchange(painting.forNames, larger);
  return reinterpret_cast<WPARAM>(larger);
}

void WorkOut(HWND edit, FieldPainting& painting) {
  if (!SystemLaysOutLine(edit)) {
    painting.mode = FieldPainting::Mode::kPlainLine;
    return;
  }
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  const std::wstring elsewhere = CharactersDrawnElsewhere(font, WindowText(edit));
  if (elsewhere.empty()) {
    painting.mode = FieldPainting::Mode::kSystem;
    return;
  }
  painting.mode = FieldPainting::Mode::kInPlace;
  if (font == painting.laidOutFont && elsewhere == painting.elsewhere) return;
  painting.laidOutFont = font;
  painting.elsewhere = elsewhere;
  if (painting.inPlace) DeleteObject(std::exchange(painting.inPlace, nullptr));
  painting.drawnInPlace.clear();
  const std::wstring face = FaceDrawingInPlace(font, elsewhere);
  LOGFONTW like{};
  if (face.empty() || !GetObjectW(font, sizeof(like), &like)) return;
  SetFace(like, face);
  painting.inPlace = CreateFontIndirectW(&like);
  const std::wstring blank = CharactersLeftBlank(painting.inPlace, font, elsewhere);
  painting.drawnInPlace.clear();
  for (wchar_t c : elsewhere)
    if (blank.find(c) == std::wstring::npos) painting.drawnInPlace.push_back(c);
}

// Each character drawn where the field laid it out, so that caret, selection and clicks, which the
// field places by that layout, meet the glyphs; those the field's font would draw elsewhere are
// drawn by a face that keeps them in their place.
void PaintInPlace(HWND edit, HDC dc, const FieldPainting& painting) {
  RECT client{};
  GetClientRect(edit, &client);
  FillRect(dc, &client, PrepareColours(edit, dc));
  RECT format = client;
  SendMessageW(edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
  HFONT font = reinterpret_cast<HFONT>(SendMessageW(edit, WM_GETFONT, 0, 0));
  const COLORREF text = GetTextColor(dc);
  DWORD selStart = 0, selEnd = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), reinterpret_cast<LPARAM>(&selEnd));
  const bool showsSelection = GetFocus() == edit || (GetWindowLongW(edit, GWL_STYLE) & ES_NOHIDESEL);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  const std::wstring line = WindowText(edit);
  auto place = [&](std::size_t at) {
    const LRESULT pos = SendMessageW(edit, EM_POSFROMCHAR, at, 0);
    return POINT{static_cast<short>(LOWORD(pos)), static_cast<short>(HIWORD(pos))};
  };
  SetBkMode(dc, TRANSPARENT);
  std::size_t at = std::min(line.size(), static_cast<std::size_t>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0)));
  POINT here = place(at);
  while (at < line.size() && here.x < format.right) {
    const std::size_t units = IS_HIGH_SURROGATE(line[at]) && at + 1 < line.size() ? 2 : 1;
    POINT next = at + units < line.size() ? place(at + units) : POINT{-1, here.y};
    if (next.x < here.x) {  // past the end, where the field gives no place
      SIZE size{};
      GetTextExtentPoint32W(dc, line.data() + at, static_cast<int>(units), &size);
      next.x = here.x + size.cx;
    }
    const bool selected = showsSelection && at >= selStart && at < selEnd;
    if (selected) {
      RECT cell{here.x, here.y, next.x, here.y + metrics.tmHeight};
      IntersectRect(&cell, &cell, &format);
      FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : text);
    const bool elsewhere = units == 1 && painting.inPlace && painting.drawnInPlace.find(line[at]) != std::wstring::npos;
    SelectObject(dc, elsewhere ? painting.inPlace : font);
    ExtTextOutW(dc, here.x, here.y, ETO_CLIPPED, &format, line.data() + at, static_cast<UINT>(units), nullptr);
    at += units;
    here = next;
  }
  SelectObject(dc, font);
}

void Paint(HWND edit, HDC dc, const FieldPainting& painting) {
  if (painting.mode == FieldPainting::Mode::kInPlace)
    PaintInPlace(edit, dc, painting);
  else
    PaintLine(edit, dc);
}

LRESULT CALLBACK LongLineProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR id, DWORD_PTR refData) {
  auto* painting = reinterpret_cast<FieldPainting*>(refData);
  switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT: {
      if (painting->mode == FieldPainting::Mode::kToBeWorkedOut) WorkOut(edit, *painting);
      if (painting->mode == FieldPainting::Mode::kSystem) break;
      if (message == WM_PRINTCLIENT) {
        Paint(edit, reinterpret_cast<HDC>(wParam), *painting);
      } else {
        PAINTSTRUCT paint{};
        if (HDC dc = BeginPaint(edit, &paint)) Paint(edit, dc, *painting);
        EndPaint(edit, &paint);
      }
      return 0;
    }
    case WM_SETFONT: {
      HFONT retired = nullptr;
      const LRESULT result = DefSubclassProc(edit, message, FontForField(*painting, wParam, retired), lParam);
      if (retired) DeleteObject(retired);
      painting->mode = FieldPainting::Mode::kToBeWorkedOut;
      InvalidateRect(edit, nullptr, TRUE);
      return result;
    }
    case WM_NCDESTROY:
      RemoveWindowSubclass(edit, LongLineProc, id);
      delete painting;
      break;
    default: {
      // Selecting, scrolling and the caret's moves show in the field's own painting at once.
      const bool inPlace = painting->mode == FieldPainting::Mode::kInPlace;
      if (MayChangeLine(message) || (inPlace && (message == WM_SETFOCUS || message == WM_KILLFOCUS ||
                                                 message == WM_LBUTTONDOWN || message == WM_MOUSEMOVE ||
                                                 message == WM_LBUTTONUP || message == EM_SETSEL ||
                                                 message == WM_KEYUP))) {
        const LRESULT result = DefSubclassProc(edit, message, wParam, lParam);
        if (MayChangeLine(message)) painting->mode = FieldPainting::Mode::kToBeWorkedOut;
        if (MayChangeLine(message) || inPlace) InvalidateRect(edit, nullptr, TRUE);
        return result;
      }
      break;
    }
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

bool ShowLongLines(HWND edit) {
  auto* painting = new FieldPainting;
  if (!SetWindowSubclass(edit, LongLineProc, kSubclassId, reinterpret_cast<DWORD_PTR>(painting))) {
    delete painting;
    return false;
  }
  // The font the dialog gave the field, through the field's own choice.
  HFONT retired = nullptr;
  const WPARAM given = SendMessageW(edit, WM_GETFONT, 0, 0);
  const WPARAM font = FontForField(*painting, given, retired);
  if (font != given) SendMessageW(edit, WM_SETFONT, font, TRUE);
  return true;
}
