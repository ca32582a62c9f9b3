// The path rules, parameterised by a path syntax so that any code page's rules can be exercised anywhere.
#ifndef PAGEWISP_BASE_PATH_SYNTAX_H
#define PAGEWISP_BASE_PATH_SYNTAX_H

#include <string>
#include <string_view>

struct PathSyntax {
  char separator;
  // True when the byte starts a double-byte character; null for code pages without such characters.
  bool (*isLeadByte)(unsigned char byte);
};

// The process's own syntax: backslash and the active ANSI code page's lead bytes on Windows, '/' elsewhere.
PathSyntax NativePathSyntax();

// Backslash with the lead bytes of code page 936 (0x81-0xFE), on every platform.
PathSyntax Cp936PathSyntax();

// Where the extension of path's file name begins (its last dot), or npos when the file name has no dot:
// a dot in a folder name is no extension.
std::string_view::size_type ExtensionDot(std::string_view path, const PathSyntax& syntax);

std::string FileNameOf(std::string_view path, const PathSyntax& syntax);
std::string MakeTextFileName(std::string_view path, const PathSyntax& syntax);
std::string JoinPath(std::string_view folder, std::string_view name, const PathSyntax& syntax);
std::string ParentFolder(std::string_view path, const PathSyntax& syntax);

#endif
