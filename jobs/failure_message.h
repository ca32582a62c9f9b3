// The texts that tell the user which file failed. Both are UTF-8, whatever the process's code page.
#ifndef PAGEWISP_JOBS_FAILURE_MESSAGE_H
#define PAGEWISP_JOBS_FAILURE_MESSAGE_H

#include <string>
#include <string_view>

// Names the file with a blank on each side: a book typed into the source field, or one of a folder.
std::string FailureMessage(std::string_view ansiName);

// Names the file with no blank around it: a book of a pick of many.
std::string PickedBookFailureMessage(std::string_view ansiName);

#endif
