// No two books of one run write the same text file.
#ifndef PAGEWISP_JOBS_DISTINCT_TARGETS_H
#define PAGEWISP_JOBS_DISTINCT_TARGETS_H

#include <string>
#include <vector>

// wanted[i] is the text file book i would write, in the run's order. Returns the files to write: the
// first book that wants a name keeps it; each later one gets " (2)", " (3)", ... put before the
// extension of its name ("a.txt" -> "a (2).txt"), skipping names that any other book of the run wants
// or was given. Names are compared as the file system compares them (ignoring case on Windows).
// A file that already exists outside the run does not count: it is replaced, as before.
std::vector<std::string> MakeTargetsDistinct(const std::vector<std::string>& wanted);

#endif
