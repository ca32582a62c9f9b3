#include "ui/readable/line_breaks.h"

namespace {

constexpr std::wstring_view kClosing = L"，。！？、；：）」』”’》〉】〕］｝〗〙〛…‥・·％,.;:!?)]}%";
constexpr std::wstring_view kOpening = L"（「『“‘《〈【〔［｛〖〘〚([{";

bool IsClosing(wchar_t c) { return kClosing.find(c) != std::wstring_view::npos; }
bool IsOpening(wchar_t c) { return kOpening.find(c) != std::wstring_view::npos; }
bool IsSpace(wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; }

// Characters that stand each on its own in Chinese text: ideographs, kana, the CJK punctuation and the
// full-width forms.
bool IsWide(wchar_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) ||
         (c >= 0xD800 && c <= 0xDFFF);  // a character beyond the first plane: an ideograph, mostly
}

bool IsWordCharacter(wchar_t c) {
  return (c >= L'0' && c <= L'9') || (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x370 && c <= 0x52F);
}

bool IsLineEnd(wchar_t c) { return c == L'\r' || c == L'\n'; }

}  // namespace

bool MayBreakBefore(std::wstring_view text, std::size_t at) {
  if (at == 0 || at >= text.size()) return false;
  const wchar_t before = text[at - 1], after = text[at];
  if (IsSpace(after) || IsClosing(after) || IsOpening(before)) return false;
  if (before >= 0xD800 && before <= 0xDBFF) return false;  // inside a surrogate pair
  if (IsSpace(before) || IsWide(before) || IsWide(after)) return true;
  if (before == L'/' || before == L'\\') return true;  // a path breaks after a separator
  return before == L'-' && at >= 2 && IsWordCharacter(text[at - 2]) && IsWordCharacter(after);
}

std::vector<std::wstring> BreakLines(std::wstring_view text, int width,
                                     const std::function<int(std::wstring_view)>& measure) {
  std::vector<std::wstring> lines;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < text.size() && !IsLineEnd(text[end])) ++end;
    const std::wstring_view paragraph = text.substr(start, end - start);
    // Each line: up to the last allowed break whose text before it (spaces left out) fits.
    std::size_t from = 0;
    if (paragraph.empty()) lines.emplace_back();
    while (from < paragraph.size()) {
      auto trimmedEnd = [&](std::size_t to) {
        while (to > from && IsSpace(paragraph[to - 1])) --to;
        return to;
      };
      auto fits = [&](std::size_t to) { return measure(paragraph.substr(from, trimmedEnd(to) - from)) <= width; };
      std::size_t best = 0;
      for (std::size_t to = from + 1; to <= paragraph.size(); ++to) {
        if (to < paragraph.size() && !MayBreakBefore(paragraph, to)) continue;
        if (!fits(to)) break;
        best = to;
      }
      if (best == 0) {  // nowhere to break within width: cut where the room ends
        best = from + 1;
        while (best < paragraph.size() && fits(best + 1)) ++best;
        if (best < paragraph.size() && paragraph[best] >= 0xDC00 && paragraph[best] <= 0xDFFF) ++best;
      }
      lines.emplace_back(paragraph.substr(from, trimmedEnd(best) - from));
      from = best;
      while (from < paragraph.size() && IsSpace(paragraph[from])) ++from;
    }
    if (end == text.size()) break;
    start = end + (text[end] == L'\r' && end + 1 < text.size() && text[end + 1] == L'\n' ? 2 : 1);
  }
  return lines;
}
