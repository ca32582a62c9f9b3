// The books of a directory-mode run: every file below a folder, each into one flat target folder.
#ifndef PAGEWISP_JOBS_DIRECTORY_JOB_H
#define PAGEWISP_JOBS_DIRECTORY_JOB_H

#include <string>
#include <vector>

#include "jobs/book_run.h"
#include "jobs/desktop_job.h"

// Every file below folder, at any depth, in the platform's order, with observer.Listed as they come;
// cut short once observer.StopRequested. Links to folders are followed, but every folder is listed
// once at most, so a loop of links ends and two links to one folder list its files once. FIFOs,
// sockets and devices are listed as files (never opened here): the converter refuses them. A folder
// that cannot be listed contributes nothing.
std::vector<std::string> ListFilesBelow(const std::string& folder, RunObserver& observer);

// Each listed file into targetFolder under its own base name (FlatTextTarget); where an earlier book of
// the run has that name already, the run numbers it. A failed book's message names it by its full path.
DesktopJob DirectoryJob(std::vector<std::string> files, const std::string& targetFolder);

#endif
