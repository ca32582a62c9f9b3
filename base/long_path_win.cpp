#include "base/long_path_win.h"

#include <windows.h>

#include "base/wide_text_win.h"

namespace {

bool StartsWith(std::wstring_view text, std::wstring_view start) { return text.substr(0, start.size()) == start; }

// The path as the file layer resolves it before it opens anything; empty when the system will not say.
std::wstring FullPathOf(const std::wstring& path) {
  DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  // A current folder that another thread changes in between can make the path longer than the
  // room asked for: the call then says what it needs now, and is asked again.
  for (int attempt = 0; needed != 0 && attempt < 4; ++attempt) {
    std::wstring full(needed, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
    if (length == 0) return {};
    if (length < needed) {
      full.resize(length);
      return full;
    }
    needed = length;
  }
  return {};
}

}  // namespace

std::wstring WithLongPathPrefix(std::wstring_view fullPath) {
  if (StartsWith(fullPath, L"\\\\?\\")) return std::wstring(fullPath);
  // \\.\ paths are resolved by the layer like any other, and then reach the same object as \\?\ does,
  // which alone is taken at any length.
  if (StartsWith(fullPath, L"\\\\.\\")) return L"\\\\?\\" + std::wstring(fullPath.substr(4));
  if (StartsWith(fullPath, L"\\\\")) return L"\\\\?\\UNC\\" + std::wstring(fullPath.substr(2));
  return L"\\\\?\\" + std::wstring(fullPath);
}

std::wstring FileCallPath(std::string_view path) {
  std::wstring wide = AnsiToWide(path);
  // The layer takes a \\?\ path literally, at any length: resolving it would change what it names
  // (a folder "d." or "x ", a ".." that is a name, the share of \\?\UNC\server\share).
  if (wide.empty() || StartsWith(wide, L"\\\\?\\")) return wide;
  const std::wstring full = FullPathOf(wide);
  if (full.empty()) return wide;
  if (full.size() < kLongPathFrom) {
    // A spelling past the old limit of a path that is short once resolved (a\..\ many times over)
    // is refused by the layer as it is; resolved, it is the same path.
    return wide.size() < MAX_PATH ? wide : full;
  }
  return WithLongPathPrefix(full);
}
