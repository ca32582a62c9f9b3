// No two books of one run write the same text file.
#ifndef PAGEWISP_JOBS_DISTINCT_TARGETS_H
#define PAGEWISP_JOBS_DISTINCT_TARGETS_H

#include <string>
#include <vector>

#include "base/path_syntax.h"

// wanted[i] is the text file book i would write, in the run's order. Returns the files to write: the
// first book that wants a name keeps it; each later one gets " (2)", " (3)", ... put before the
// extension of its name ("a.txt" -> "a (2).txt"), skipping names that any other book of the run wants
// or was given. Names are compared as the file system compares them (ignoring case on Windows).
// A file that already exists outside the run does not count: it is replaced, as before.
std::vector<std::string> MakeTargetsDistinct(const std::vector<std::string>& wanted);

// How a file system tells two names apart.
enum class NameMatching {
  // Byte for byte (the POSIX file systems).
  Bytewise,
  // Upper and lower case are one name. On Windows the names are compared in their wide form (from the
  // process's ANSI code page), upper-cased character by character with the invariant locale
  // (LCMapStringEx, LOCALE_NAME_INVARIANT: the simple folding CompareStringOrdinal and the file systems
  // use, never the user's locale as CharUpper would), so full-width and Greek letters fold as the file
  // system folds them. Elsewhere only the letters A-Z fold, taken as whole characters of the path
  // syntax, so the second byte of a double-byte character never does (as _mbsicmp would).
  IgnoringCase,
};

// Bytewise on POSIX, IgnoringCase on Windows.
NameMatching NativeNameMatching();

// The same rule in any path syntax and name matching: the extension is found after the last separator
// of the syntax, by whole characters of its code page.
std::vector<std::string> MakeTargetsDistinct(const std::vector<std::string>& wanted, const PathSyntax& syntax,
                                             NameMatching matching);

#endif
