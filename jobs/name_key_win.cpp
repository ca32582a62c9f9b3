#include "jobs/name_key.h"

#include <windows.h>

#include <climits>

namespace {

// The wide form the file layer turns an ANSI name into (unconvertible bytes become the same default
// character there too, so names that differ only in them are one file indeed).
std::wstring WideForm(std::string_view name) {
  if (name.empty() || name.size() > INT_MAX) return std::wstring();
  const int size = static_cast<int>(name.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
  if (length > 0) MultiByteToWideChar(CP_ACP, 0, name.data(), size, wide.data(), length);
  return wide;
}

// Upper case by the system's ordinal table (the one CompareStringOrdinal ignores case with), so that the
// user's locale never changes what clashes.
std::wstring UpperCased(const std::wstring& wide) {
  if (wide.empty()) return wide;
  std::wstring upper(wide.size(), L'\0');
  const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), static_cast<int>(wide.size()),
                                   upper.data(), static_cast<int>(upper.size()), nullptr, nullptr, 0);
  if (length <= 0) return wide;
  upper.resize(static_cast<std::size_t>(length));
  return upper;
}

}  // namespace

NameMatching NativeNameMatching() { return NameMatching::IgnoringCase; }

std::string NameKey(std::string_view name, const PathSyntax&, NameMatching matching) {
  if (matching == NameMatching::Bytewise) return std::string(name);
  const std::wstring upper = UpperCased(WideForm(name));
  return std::string(reinterpret_cast<const char*>(upper.data()), upper.size() * sizeof(wchar_t));
}
