#include "jobs/name_key.h"

#include <windows.h>

#include "base/wide_text_win.h"

namespace {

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
  // The wide form the file layer turns an ANSI name into (unconvertible bytes become the same default
  // character there too, so names that differ only in them are one file indeed).
  const std::wstring upper = UpperCased(AnsiToWide(name));
  return std::string(reinterpret_cast<const char*>(upper.data()), upper.size() * sizeof(wchar_t));
}
