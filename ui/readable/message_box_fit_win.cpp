#include "ui/readable/message_box_fit_win.h"

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/readable/gdi_win.h"
#include "ui/readable/line_breaks.h"
#include "ui/readable/readable_font_win.h"
#include "ui/readable/readable_win.h"
#include "ui/window/window_tree_win.h"

UINT StaticTextFormat(LONG_PTR style) {
  UINT format = DT_WORDBREAK | DT_EXPANDTABS;
  switch (style & SS_TYPEMASK) {
    case SS_LEFT: format |= DT_LEFT; break;
    case SS_CENTER: format |= DT_CENTER; break;
    case SS_RIGHT: format |= DT_RIGHT; break;
    default: return 0;
  }
  if (style & (SS_CENTERIMAGE | SS_ELLIPSISMASK)) return 0;
  if (style & SS_NOPREFIX) format |= DT_NOPREFIX;
  if (style & SS_EDITCONTROL) format |= DT_EDITCONTROL;
  return format;
}

namespace {

// The fonts of the message box being shown on this thread; the hook procedure has no context argument.
thread_local ReadableFonts* t_boxFonts = nullptr;

// Where text laid out in a client area of width x height reaches, in that area's coordinates: the
// union of the box DrawTextW lays it out in and the pixels it draws. A glyph can reach past its
// advance (under Wine the bitmap cut of the Chinese face draws some three pixels past it), and the
// static clips what does; so the pixels are drawn here, unclipped, and looked at.
RECT TextReach(HFONT font, const std::wstring& text, UINT format, int width, int height) {
  RECT reach{0, 0, width, 0};
  MemoryDc dc;
  if (!dc.Get()) return {0, 0, width, height};  // nothing to measure with: take the layout as right
  HGDIOBJ oldFont = SelectObject(dc.Get(), font);
  DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &reach, format | DT_CALCRECT);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc.Get(), &metrics);
  // Room all round for strokes outside the layout; black on white.
  const int pad = 2 * std::max<int>(metrics.tmHeight, metrics.tmMaxCharWidth);
  const int canvasWidth = width + 2 * pad;
  const int canvasHeight = std::max<int>(height, reach.bottom) + 2 * pad;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = canvasWidth;
  info.bmiHeader.biHeight = -canvasHeight;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP canvas = CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (canvas && bits) {
    HGDIOBJ oldBitmap = SelectObject(dc.Get(), canvas);
    RECT all{0, 0, canvasWidth, canvasHeight};
    FillRect(dc.Get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(dc.Get(), RGB(0, 0, 0));
    SetBkMode(dc.Get(), TRANSPARENT);
    RECT layout{pad, pad, pad + width, pad + height};
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &layout, format | DT_NOCLIP);
    GdiFlush();
    const auto* pixels = static_cast<const unsigned char*>(bits);
    for (int y = 0; y < canvasHeight; ++y)
      for (int x = 0; x < canvasWidth; ++x) {
        // Half a stroke or more; the faint fringe of smoothed glyphs is no loss where it is cut.
        const unsigned char* pixel = pixels + (static_cast<std::size_t>(y) * canvasWidth + x) * 4;
        if (pixel[0] + pixel[1] + pixel[2] >= 3 * 128) continue;
        reach.left = std::min<LONG>(reach.left, x - pad);
        reach.top = std::min<LONG>(reach.top, y - pad);
        reach.right = std::max<LONG>(reach.right, x - pad + 1);
        reach.bottom = std::max<LONG>(reach.bottom, y - pad + 1);
      }
    SelectObject(dc.Get(), oldBitmap);
  }
  if (canvas) DeleteObject(canvas);
  SelectObject(dc.Get(), oldFont);
  return reach;
}

// text in lines no wider than width in font, each ended where Chinese text may end a line (see
// line_breaks.h), joined by CR LF.
std::wstring BrokenText(HFONT font, const std::wstring& text, int width) {
  MemoryDc dc;
  if (!dc.Get()) return text;
  HGDIOBJ oldFont = SelectObject(dc.Get(), font);
  const auto measure = [&](std::wstring_view run) {
    SIZE size{};
    GetTextExtentPoint32W(dc.Get(), run.data(), static_cast<int>(run.size()), &size);
    return static_cast<int>(size.cx);
  };
  const std::vector<std::wstring> lines = BreakLines(text, width, measure);
  std::wstring broken = lines.empty() ? std::wstring() : lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) broken += L"\r\n" + lines[i];
  SelectObject(dc.Get(), oldFont);
  return broken;
}

// Whether window is a static that shows a text of its own (not an icon).
bool ShowsText(HWND window) {
  wchar_t kind[16] = {};
  GetClassNameW(window, kind, 16);
  return _wcsicmp(kind, L"Static") == 0 && StaticTextFormat(GetWindowLongPtrW(window, GWL_STYLE)) != 0 &&
         GetWindowTextLengthW(window) > 0;
}

// The narrowest of some widths from width to widest at which text, broken into lines for it, keeps
// within height: a box whose text grew keeps its shape as far as it can, instead of taking lines as
// long as they come and leaving the rows it had for them empty. widest where none does.
int NarrowestHolding(HFONT font, const std::wstring& text, UINT format, int width, int widest, int height) {
  constexpr int kSteps = 8;
  for (int step = 1; step < kSteps; ++step) {
    const int tried = width + (widest - width) * step / kSteps;
    const RECT reach = TextReach(font, BrokenText(font, text, tried), format, tried, height);
    if (reach.left >= 0 && reach.top >= 0 && reach.right <= tried && reach.bottom <= height) return tried;
  }
  return widest;
}

RECT WorkArea(HWND window) {
  MONITORINFO screen{};
  screen.cbSize = sizeof(screen);
  if (GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &screen)) return screen.rcWork;
  return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

RECT RectIn(HWND window, HWND parent) {
  RECT at{};
  GetWindowRect(window, &at);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&at), 2);
  return at;
}

// Makes every text of the box show whole. The box was laid out for its texts as the system measures
// them; where a text reaches outside its static (strokes past the advances, or a font replaced after
// the layout), the static grows to hold it, what lies below moves down, the buttons stay centred and
// the box grows about its centre. After a font was replaced the layout was made for another font
// (one that measured each missing glyph as a narrow box), so a text that no longer fits may also
// take longer lines, the shortest that keep it to the field's height, up to half the screen's width,
// instead of wrapping in the field made for it; and
// as the box wrapped it wherever a line ran out of room (inside a Latin word too), its lines end where
// Chinese text may break, measured in the font it is now drawn with. Only what the static shows gets
// those line ends: the message stays as it was. Where every text fits, as on Windows, nothing moves.
void FitTexts(HWND box, bool fontsReplaced) {
  for (HWND text = GetWindow(box, GW_CHILD); text; text = GetWindow(text, GW_HWNDNEXT)) {
    if (!ShowsText(text)) continue;
    const UINT format = StaticTextFormat(GetWindowLongPtrW(text, GWL_STYLE));
    std::wstring shown = WindowText(text);
    const HFONT font = WindowFont(text);
    RECT client{};
    GetClientRect(text, &client);
    int width = client.right, height = client.bottom, left = 0, up = 0;
    if (fontsReplaced) {
      const RECT asLaidOut = TextReach(font, shown, format, width, height);
      if (asLaidOut.left < 0 || asLaidOut.top < 0 || asLaidOut.right > width || asLaidOut.bottom > height) {
        const RECT work = WorkArea(box);
        const int longest = (work.right - work.left) / 2;
        const int widest = std::max<int>(width, std::min<int>(TextReach(font, shown, format, longest, 0).right, longest));
        width = NarrowestHolding(font, shown, format, width, widest, height);
      }
      std::wstring broken = BrokenText(font, shown, width);
      if (broken != shown) {
        SetWindowTextW(text, broken.c_str());
        shown = std::move(broken);
      }
    }
    // A wider field can wrap the text anew, with other characters at the line ends: measure again.
    for (int tries = 0; tries < 4; ++tries) {
      const RECT reach = TextReach(font, shown, format, width, height);
      const int growLeft = std::max<int>(0, -reach.left), growUp = std::max<int>(0, -reach.top);
      const int growRight = std::max<int>(0, reach.right - width), growDown = std::max<int>(0, reach.bottom - height);
      if (growLeft + growUp + growRight + growDown == 0) break;
      width += growLeft + growRight;
      height += growUp + growDown;
      left += growLeft;
      up += growUp;
    }
    if (width == client.right && height == client.bottom) continue;

    const RECT field = RectIn(text, box);
    left = std::min<int>(left, field.left);  // not out of the box
    up = std::min<int>(up, field.top);
    const int outerWidth = (field.right - field.left) - client.right, outerHeight = (field.bottom - field.top) - client.bottom;
    const RECT grown{field.left - left, field.top - up, field.left - left + width + outerWidth,
                     field.top - up + height + outerHeight};
    const int wider = std::max<int>(0, grown.right - field.right), taller = std::max<int>(0, grown.bottom - field.bottom);
    for (HWND other = GetWindow(box, GW_CHILD); other; other = GetWindow(other, GW_HWNDNEXT)) {
      const RECT at = RectIn(other, box);
      if (other != text && at.top >= field.bottom)
        SetWindowPos(other, nullptr, at.left + wider / 2, at.top + taller, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    SetWindowPos(text, nullptr, grown.left, grown.top, grown.right - grown.left, grown.bottom - grown.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    RECT outer{};
    GetWindowRect(box, &outer);
    outer = {outer.left - wider / 2, outer.top - taller / 2, outer.right + (wider - wider / 2),
             outer.bottom + (taller - taller / 2)};
    // On its screen still.
    const RECT work = WorkArea(box);
    const int shiftX = std::max<int>(0, work.left - outer.left) - std::max<int>(0, outer.right - work.right);
    const int shiftY = std::max<int>(0, work.top - outer.top) - std::max<int>(0, outer.bottom - work.bottom);
    OffsetRect(&outer, shiftX, shiftY);
    SetWindowPos(box, nullptr, outer.left, outer.top, outer.right - outer.left, outer.bottom - outer.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Runs when the box has answered WM_INITDIALOG, where it lays itself out: sooner (at its activation,
// say) its buttons may not be in their places yet, and would later be put where the text now lies.
LRESULT CALLBACK MessageBoxHook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* sent = reinterpret_cast<const CWPRETSTRUCT*>(lParam);
  if (code == HC_ACTION && t_boxFonts && sent->message == WM_INITDIALOG) {
    wchar_t kind[16] = {};
    GetClassNameW(sent->hwnd, kind, 16);
    if (std::wcscmp(kind, L"#32770") == 0) {
      ReadableFonts* fonts = std::exchange(t_boxFonts, nullptr);  // the box itself only, not what it opens
      bool replaced = fonts->Fix(sent->hwnd);
      // The message may name a book, whose name can hold any character.
      for (HWND text = GetWindow(sent->hwnd, GW_CHILD); text; text = GetWindow(text, GW_HWNDNEXT))
        if (ShowsText(text)) replaced = fonts->FixNames(text) || replaced;
      FitTexts(sent->hwnd, replaced);
    }
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

int ReadableMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type) {
  ReadableFonts fonts;
  ReadableFonts* const outer = std::exchange(t_boxFonts, &fonts);
  HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROCRET, MessageBoxHook, nullptr, GetCurrentThreadId());
  const int answer = MessageBoxW(owner, text.c_str(), caption.c_str(), type);
  if (hook) UnhookWindowsHookEx(hook);
  t_boxFonts = outer;
  return answer;
}
