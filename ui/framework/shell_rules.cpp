/*
 * Turns a module path into a display name and a help file path by text alone.
 */
#include "ui/framework/shell_rules.h"

std::wstring DisplayNameFromModulePath(std::wstring_view modulePath) {
  std::wstring_view name = modulePath;
  // Only the last extension goes: C:\Tools\App.v2.exe yields App.v2.
  if (const auto dot = name.rfind(L'.'); dot != std::wstring_view::npos) name = name.substr(0, dot);
  if (const auto separator = name.find_last_of(L"\\/:"); separator != std::wstring_view::npos)
    name = name.substr(separator + 1);
  return std::wstring(name);
}

std::wstring HelpFileFromModulePath(std::wstring_view modulePath) {
  std::wstring path(modulePath);
  // The directory stays; without a dot, .HLP is simply appended.
  if (const auto dot = path.rfind(L'.'); dot != std::wstring::npos) path.erase(dot);
  return path + L".HLP";
}
