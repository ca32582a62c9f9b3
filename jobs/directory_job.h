// The books of a directory-mode run: every file below a folder (ListFilesBelow), each into one flat
// target folder.
#ifndef PAGEWISP_JOBS_DIRECTORY_JOB_H
#define PAGEWISP_JOBS_DIRECTORY_JOB_H

#include <functional>
#include <string>
#include <vector>

#include "jobs/book_run.h"
#include "jobs/desktop_job.h"

// Each listed file into targetFolder under its own base name (FlatTextTarget); where an earlier book of
// the run has that name already, the run numbers it. A failed book's message names it by its full path.
DesktopJob DirectoryJob(std::vector<std::string> files, const std::string& targetFolder);

// The result of a directory run once its books have run with booksResult (0 or the first failure's
// code). A listing that ended at a folder it could not list fails the run at that folder's place in
// the listing order, as a book there that failed would: when every book listed before it converted
// and no stop was asked, show is given the message naming the folder by its full path and the result
// is CONVERT_ERR_OPEN_SOURCE. Otherwise the result is booksResult.
int EndDirectoryRun(int booksResult, const std::string& unlistableFolder, RunObserver& observer,
                    const std::function<void(const std::string& utf8Message)>& show);

#endif
