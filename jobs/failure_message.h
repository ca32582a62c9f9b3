// The texts that tell the user which file failed. Both are UTF-8, whatever the process's code page.
#ifndef PAGEWISP_JOBS_FAILURE_MESSAGE_H
#define PAGEWISP_JOBS_FAILURE_MESSAGE_H

#include <string>
#include <string_view>

// With a blank on each side of the name: the single-file branch and the directory job.
std::string SpacedFailureMessage(std::string_view ansiName);

// With no blank around the name: the list branch of the file-list job.
std::string TightFailureMessage(std::string_view ansiName);

#endif
