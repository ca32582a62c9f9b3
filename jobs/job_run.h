// The run both jobs make once they know their books: each book into the text file it wants,
// numbered where two want one, stopping at the first failure.
#ifndef PAGEWISP_JOBS_JOB_RUN_H
#define PAGEWISP_JOBS_JOB_RUN_H

#include <string>
#include <string_view>
#include <vector>

#include "jobs/job_progress.h"
#include "jobs/message_sink.h"

// The message that names a failed book, from its path as the job was given it.
using FailureMessageOf = std::string (*)(std::string_view source);

// wanted[i] is the text file sources[i] would write; MakeTargetsDistinct decides the files written.
// progress (optional) hears of each book before it is converted; a failure shows failureMessage(source)
// before the run stops. Returns 0 or the first failure's code.
int ConvertBooks(std::vector<std::string> sources, const std::vector<std::string>& wanted,
                 FailureMessageOf failureMessage, MessageSink& sink, JobProgress* progress);

#endif
