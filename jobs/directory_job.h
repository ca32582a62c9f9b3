// The books of a directory-mode run: every file below a folder (ListFilesBelow), each into one flat
// target folder.
#ifndef PAGEWISP_JOBS_DIRECTORY_JOB_H
#define PAGEWISP_JOBS_DIRECTORY_JOB_H

#include <string>
#include <vector>

#include "jobs/desktop_job.h"

// Each listed file into targetFolder under its own base name (FlatTextTarget); where an earlier book of
// the run has that name already, the run numbers it. A failed book's message names it by its full path.
DesktopJob DirectoryJob(std::vector<std::string> files, const std::string& targetFolder);

#endif
