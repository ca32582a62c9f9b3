// The books of a file-mode run: the two typed paths as one book, or every picked book beside itself.
#ifndef PAGEWISP_JOBS_FILE_LIST_JOB_H
#define PAGEWISP_JOBS_FILE_LIST_JOB_H

#include <string>
#include <vector>

#include "jobs/desktop_job.h"

// selectedCount: how many paths the last confirmed pick produced (0 before any pick). With 0 or 1 the
// two texts are one book, the target as the user named it; otherwise every listed path is a book
// converted beside itself, named in its message by its file name alone. selectedPaths is emptied.
DesktopJob SelectedFilesJob(int selectedCount, std::vector<std::string>& selectedPaths, const std::string& sourceText,
                            const std::string& targetText);

// The text files a pick of many books writes, in the pick's order: beside each book, numbered where
// two would be one file, as the run numbers them (AssignTargets), so the target field shows them.
std::vector<std::string> PickedTexts(const std::vector<std::string>& paths);

#endif
