// Converts the files chosen in file mode, each into a text file beside it.
#ifndef PAGEWISP_JOBS_FILE_LIST_JOB_H
#define PAGEWISP_JOBS_FILE_LIST_JOB_H

#include <string>
#include <vector>

#include "jobs/job_progress.h"
#include "jobs/message_sink.h"

// selectedCount: how many paths the last confirmed pick produced (0 before any pick).
// With 0 or 1 the two texts are converted as one file; otherwise every listed path is converted
// beside itself (when two listed books want one text file, MakeTargetsDistinct numbers the later one).
// selectedPaths is emptied whatever happens. Returns 0 or the first failure's code, after showing one
// message that names the failing file. progress (optional) hears of each book.
int ConvertSelectedFiles(int selectedCount, std::vector<std::string>& selectedPaths,
                         const std::string& sourceText, const std::string& targetText, MessageSink& sink,
                         JobProgress* progress = nullptr);

#endif
