/*
 * Finds out where Windows really breaks the text of static controls by having DrawTextW draw into
 * an enhanced metafile and reading the text records back. DrawnLines joins the recorded runs into
 * lines by their height. BadLineBreaks does this for the visible statics under a window, with each
 * one's own font, format and client width, then walks the lines along the original text to judge
 * what lies on both sides of each break.
 */
#include "tests/wine/drawn_lines_win.h"

#include <algorithm>
#include <memory>
#include <type_traits>

#include "base/wide_text_win.h"
#include "ui/readable/message_box_fit_win.h"
#include "ui/window/window_tree_win.h"

namespace {

using OwnedMetafile = std::unique_ptr<std::remove_pointer_t<HENHMETAFILE>, decltype(&DeleteEnhMetaFile)>;

struct TextRun {
  LONG y;
  std::wstring text;
};

// Called once per metafile record, with the run list passed through context. The string lies
// offString bytes from the start of the record and is taken by its count, not by a terminating
// zero. Returning nonzero keeps the enumeration going.
int CALLBACK CollectText(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM context) {
  if (record->iType == EMR_EXTTEXTOUTW) {
    const auto* out = reinterpret_cast<const EMREXTTEXTOUTW*>(record);
    const auto* chars = reinterpret_cast<const wchar_t*>(reinterpret_cast<const BYTE*>(record) + out->emrtext.offString);
    reinterpret_cast<std::vector<TextRun>*>(context)->push_back({out->emrtext.ptlReference.y,
                                                                 std::wstring(chars, out->emrtext.nChars)});
  }
  return 1;
}

bool IsWordCharacter(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// Drops blanks, control characters such as line ends, and the ideographic space U+3000, so an
// empty result means nothing a reader would miss.
std::wstring Visible(const std::wstring& text) {
  std::wstring kept;
  for (wchar_t c : text)
    if (c > L' ' && c != 0x3000) kept.push_back(c);
  return kept;
}

}  // namespace

std::vector<std::wstring> DrawnLines(HFONT font, const std::wstring& text, UINT format, int width) {
  HDC dc = CreateEnhMetaFileW(nullptr, nullptr, nullptr, nullptr);
  if (!dc) return {};
  HGDIOBJ old = SelectObject(dc, font);
  RECT field{0, 0, width, 0x7FFF};
  // DT_NOCLIP keeps text outside the field from being clipped; the width still decides where lines
  // wrap.
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &field, format | DT_NOCLIP);
  SelectObject(dc, old);
  // Closing ends the device context and yields the metafile, which the owner deletes; the font has
  // to be selected out before.
  const OwnedMetafile drawn(CloseEnhMetaFile(dc), &DeleteEnhMetaFile);
  std::vector<TextRun> runs;
  if (drawn) EnumEnhMetaFile(nullptr, drawn.get(), CollectText, &runs, nullptr);
  // Runs at one height make one line (a line can be put out in parts, at a tab, say).
  std::vector<std::wstring> lines;
  // Runs at heights 0, 0 and 16 give two lines, the first joined from two runs.
  for (std::size_t i = 0; i < runs.size(); ++i) {
    if (i == 0 || runs[i].y != runs[i - 1].y) lines.emplace_back();
    lines.back() += runs[i].text;
  }
  return lines;
}

std::vector<std::string> BadLineBreaks(HWND root) {
  const std::wstring closing = L"，。！？、；：）」』", opening = L"（「『";
  std::vector<std::string> faults;
  for (HWND window : ChildWindows(root)) {
    wchar_t kind[64] = {};
    GetClassNameW(window, kind, 64);
    const UINT format = StaticTextFormat(GetWindowLongW(window, GWL_STYLE));
    const std::wstring text = WindowText(window);
    if (_wcsicmp(kind, L"Static") != 0 || !IsWindowVisible(window) || format == 0 || text.empty()) continue;
    RECT client{};
    GetClientRect(window, &client);
    const std::vector<std::wstring> lines = DrawnLines(WindowFont(window), text, format, client.right);
    std::wstring all;
    for (const std::wstring& line : lines) all += (all.empty() ? L"" : L" | ") + line;
    const std::string where = WideToUtf8(L"Static drawn as \"" + all + L"\"");
    // Each line is a piece of the text, in order; only blanks and line ends lie between two.
    std::size_t at = 0, previousEnd = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::wstring& line = lines[i];
      // The search starts where the last line ended, so a repeated word is not matched at an
      // earlier place, and whatever it skips must be invisible.
      const std::size_t start = line.empty() ? at : text.find(line, at);
      if (start == std::wstring::npos || !Visible(text.substr(at, start - at)).empty()) {
        faults.push_back(where + " does not show all of its text");
        break;
      }
      at = start + line.size();
      const std::wstring before = i > 0 ? Visible(lines[i - 1]) : L"", after = Visible(line);
      // The first line, and a break next to a blank line, have no pair of characters to judge.
      if (before.empty() || after.empty()) {
        previousEnd = at;
        continue;
      }
      // A word is parted only if nothing was skipped at the break. "abcd" drawn as "ab" and "cd"
      // has start and previousEnd both 2, a fault; in "ab cd" the second line starts at 3, so it
      // passes. Both lines are non-empty here, which keeps the two indexes inside text.
      if (start == previousEnd && IsWordCharacter(text[start - 1]) && IsWordCharacter(text[start]))
        faults.push_back(where + WideToUtf8(L" parts " + before.substr(before.size() - 1) + L"|" + after.substr(0, 1)));
      if (closing.find(after.front()) != std::wstring::npos)
        faults.push_back(where + WideToUtf8(L" starts a line with " + after.substr(0, 1)));
      if (opening.find(before.back()) != std::wstring::npos)
        faults.push_back(where + WideToUtf8(L" ends a line with " + before.substr(before.size() - 1)));
      previousEnd = at;
    }
    // Blanks or line ends left after the last line are no fault.
    if (Visible(text.substr(std::min(at, text.size()))) != L"" && !lines.empty())
      faults.push_back(where + " does not show all of its text");
  }
  return faults;
}
