#include "base/long_path_win.h"

#include <windows.h>

#include "base/wide_text_win.h"

namespace {

bool StartsWith(std::wstring_view text, std::wstring_view start) { return text.substr(0, start.size()) == start; }

// The path as the file layer resolves it before it opens anything; empty when the system will not say.
std::wstring FullPathOf(const std::wstring& path) {
  const DWORD needed = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (needed == 0) return {};
  std::wstring full(needed, L'\0');
  const DWORD length = GetFullPathNameW(path.c_str(), needed, full.data(), nullptr);
  if (length == 0 || length >= needed) return {};
  full.resize(length);
  return full;
}

}  // namespace

std::wstring WithLongPathPrefix(std::wstring_view fullPath) {
  if (StartsWith(fullPath, L"\\\\?\\") || StartsWith(fullPath, L"\\\\.\\")) return std::wstring(fullPath);
  if (StartsWith(fullPath, L"\\\\")) return L"\\\\?\\UNC\\" + std::wstring(fullPath.substr(2));
  return L"\\\\?\\" + std::wstring(fullPath);
}

std::wstring FileCallPath(std::string_view path) {
  std::wstring wide = AnsiToWide(path);
  if (wide.empty()) return wide;
  const std::wstring full = FullPathOf(wide);
  if (full.size() < kLongPathFrom) return wide;
  return WithLongPathPrefix(full);
}
