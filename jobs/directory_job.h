// Converts every file below a folder into one flat target folder.
#ifndef PAGEWISP_JOBS_DIRECTORY_JOB_H
#define PAGEWISP_JOBS_DIRECTORY_JOB_H

#include <string>
#include <vector>

#include "jobs/job_progress.h"
#include "jobs/message_sink.h"

// Appends the full path of every file below folder, at any depth, in enumeration order.
// A folder that cannot be listed contributes nothing; links to folders are followed, but every folder is
// listed once at most, so a loop of links ends and two links to one folder list its files once.
// FIFOs, sockets and devices are listed as files (never opened here).
void CollectFiles(std::string folder, std::vector<std::string>& files);

// Lists the whole tree first, then converts each file into targetFolder under its own base name; when an
// earlier book of the run has that name already, under the next free "name (n).txt" (MakeTargetsDistinct).
// Returns 0 or the first failure's code, after one message naming the file by its full path.
// progress (optional) hears of each book before it is converted.
int ConvertDirectory(const std::string& sourceFolder, const std::string& targetFolder, MessageSink& sink,
                     JobProgress* progress = nullptr);

#endif
