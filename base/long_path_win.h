// The wide path that Windows' file calls are given for a path in the process's code page, at any depth.
#ifndef PAGEWISP_BASE_LONG_PATH_WIN_H
#define PAGEWISP_BASE_LONG_PATH_WIN_H

#include <cstddef>
#include <string>
#include <string_view>

// Full paths from this many UTF-16 units on are given in the prefixed form: MAX_PATH, less the 12 units
// a folder must leave for a name in it (CreateDirectory refuses a folder path without that room).
inline constexpr std::size_t kLongPathFrom = 248;

// What a file call is given for path: its UTF-16 form, converted from the process's code page as the
// narrow calls convert it; and where its full form reaches kLongPathFrom, that full form behind the
// prefix \\?\ (\\?\UNC\ for \\server\share), which the calls take at any length, whatever the
// system's long-path setting. The prefixed form is taken literally, so it is made from the path as the
// file layer would read it: relative to the current folder (of its drive, for C:x), "." and ".."
// resolved, "/" read as "\", blanks and dots at the end of the last name dropped (and one dot at the
// end of a folder's name), as GetFullPathName says. Shorter paths pass as they
// are, devices (NUL, CON) and all, unless they are spelled past MAX_PATH: then their full form. A path
// given as \\?\ already is taken literally by the layer and passes as it is, at any length.
std::wstring FileCallPath(std::string_view path);

// fullPath behind \\?\, or a UNC path (\\server\share\...) as \\?\UNC\server\share\...; a \\?\ path
// stays as it is, and \\.\X (resolved already) becomes \\?\X, the same object.
std::wstring WithLongPathPrefix(std::wstring_view fullPath);

#endif
