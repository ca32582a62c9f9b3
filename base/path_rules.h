// How text files are named and where they go. Pure string rules: no file system access.
#ifndef PAGEWISP_BASE_PATH_RULES_H
#define PAGEWISP_BASE_PATH_RULES_H

#include <string>
#include <string_view>

// They work in the process's own path syntax (see base/path_syntax.h): separators and dots are found as
// whole characters of its code page, never as the second byte of a double-byte character.

// The part of path behind its last separator (the whole path when there is none).
std::string FileNameOf(std::string_view path);
// path with its last extension replaced by ".txt"; a file name without a dot gets ".txt" behind it
// whole (a dot in a folder name is no extension).
std::string MakeTextFileName(std::string_view path);
// folder, one separator unless folder already ends in one, then name.
std::string JoinPath(std::string_view folder, std::string_view name);
// Where book's text goes in a flat folder of texts: folder joined with the book's own file name, its
// extension made ".txt" (dots in the book's folders never count).
std::string FlatTextTarget(std::string_view folder, std::string_view book);
// The folder that holds path: path without its last component and the separator before it (separators
// at the end are dropped first, since a folder written with one is the same folder). Empty when there
// is no separator, or when the only one is the first byte: the root, which needs no creating.
std::string ParentFolder(std::string_view path);

#endif
