// Where a text may end a line, as Chinese text is broken: between two Chinese characters, between a
// Chinese character and a Latin word, after a space, a path separator or a word's hyphen; never inside
// a Latin word, never before closing punctuation (，。！？、；：）」』 and the like) and never after
// opening punctuation (（「『 and the like). Kept apart from the window code so it can be checked alone.
#ifndef PAGEWISP_UI_READABLE_LINE_BREAKS_H
#define PAGEWISP_UI_READABLE_LINE_BREAKS_H

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Whether a line may end between text[at - 1] and text[at]; false at either end of text.
bool MayBreakBefore(std::wstring_view text, std::size_t at);

// text in lines no wider than width, as measure gives the width of a run of text: each line is as long
// as fits and ends where MayBreakBefore allows. The text's own line ends (\n or \r\n) stay; the spaces
// where a line ends are left out of both lines. Where even the first run that may stand alone is wider
// than width, that run is cut where it runs out of room (a single character at least).
std::vector<std::wstring> BreakLines(std::wstring_view text, int width,
                                     const std::function<int(std::wstring_view)>& measure);

#endif
