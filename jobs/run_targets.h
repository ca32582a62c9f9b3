// Where the books of a run write, decided before the first one starts: targets compared as files, not
// as spellings.
#ifndef PAGEWISP_JOBS_RUN_TARGETS_H
#define PAGEWISP_JOBS_RUN_TARGETS_H

#include <vector>

#include "jobs/book_task.h"

// Makes the books' targets distinct, in place: two targets are one file when their folders are one
// folder (by identity, or by the folder that would be made there) and their names are equal as the
// file system compares them; the first book that wants a file keeps it, later ones get "name (n).txt".
// A target that is another book of the run, under any name, is never written: that book's target gets
// a number too, as does a target that names a folder the run writes texts into (or one above it). A book whose target is itself keeps it (and is refused when converted). Sets each
// book's nameContested. Deterministic: the same books give the same names, however many run at once.
// The files are looked at on up to `workers` threads: one look for each book and each text, which for
// many small books is most of what the run does before its first book.
void AssignTargets(std::vector<RunBook>& books, unsigned workers = 1);

#endif
