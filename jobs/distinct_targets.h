// No two books of one run write the same text file.
#ifndef PAGEWISP_JOBS_DISTINCT_TARGETS_H
#define PAGEWISP_JOBS_DISTINCT_TARGETS_H

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/path_syntax.h"
#include "jobs/name_key.h"

// wanted[i] is the text file book i would write, in the run's order. Returns the files to write: the
// first book that wants a name keeps it; each later one gets " (2)", " (3)", ... put before the
// extension of its name ("a.txt" -> "a (2).txt"), skipping names that any other book of the run wants
// or was given. Names are compared as the file system compares them (ignoring case on Windows).
// A file that already exists outside the run does not count: it is replaced, as before.
std::vector<std::string> MakeTargetsDistinct(const std::vector<std::string>& wanted);

// The same rule in any path syntax and name matching: the extension is found after the last separator
// of the syntax, by whole characters of its code page.
std::vector<std::string> MakeTargetsDistinct(const std::vector<std::string>& wanted, const PathSyntax& syntax,
                                             NameMatching matching);

// A text file a book of the run wants, as the file system files it.
// Its strings are views of strings that outlive the call of MakeTargetsDistinct.
struct FiledTarget {
  std::string_view path;
  // Equal for one folder however it is spelled (by identity, or by the folder that would be made).
  std::string_view folderKey;
  // The file at path is another book of the run: it is never given, so every book that wants it gets a
  // number.
  bool isABook = false;
  // The path is a folder the run's texts go into (or one above it), made by the run or there already:
  // it is never given either.
  bool isARunFolder = false;
};

// The rule for a run: names compared within their folder key as the native file system compares them.
// isBookName tells whether a numbered name is taken (a book of the run, a folder: passed over then).
// contested[i] is set when book i's name is wanted by another book of the run too, or is a book or a
// folder of the run. The folders are numbered on up to `workers` threads, each folder on one of them;
// isBookName is asked by one of them at a time.
std::vector<std::string> MakeTargetsDistinct(const std::vector<FiledTarget>& wanted,
                                             const std::function<bool(const std::string&)>& isBookName,
                                             std::vector<bool>& contested, unsigned workers = 1);

#endif
