// The form under which a file system files a name: two names are one file when their keys are equal.
#ifndef PAGEWISP_JOBS_NAME_KEY_H
#define PAGEWISP_JOBS_NAME_KEY_H

#include <string>
#include <string_view>

#include "base/path_syntax.h"

// How a file system tells two names apart.
enum class NameMatching {
  // Byte for byte (the POSIX file systems).
  Bytewise,
  // Upper and lower case are one name: on every platform the key is the name upper-cased. On Windows
  // the name is upper-cased in its wide form (from the process's ANSI code page), character by
  // character with the invariant locale (LCMapStringEx, LOCALE_NAME_INVARIANT: the simple folding
  // CompareStringOrdinal and the file systems use, never the user's locale as CharUpper would), so
  // full-width and Greek letters fold as the file system folds them. Elsewhere only the letters a-z
  // fold, taken as whole characters of the path syntax, so the second byte of a double-byte character
  // never does (as _mbsicmp would).
  IgnoringCase,
};

// Bytewise on POSIX, IgnoringCase on Windows.
NameMatching NativeNameMatching();

// The key of name under matching, in syntax (whose lead bytes a Bytewise key never needs).
std::string NameKey(std::string_view name, const PathSyntax& syntax, NameMatching matching);

#endif
