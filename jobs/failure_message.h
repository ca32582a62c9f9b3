// The texts that tell the user which file failed. All are UTF-8, whatever the process's code page.
#ifndef PAGEWISP_JOBS_FAILURE_MESSAGE_H
#define PAGEWISP_JOBS_FAILURE_MESSAGE_H

#include <string>
#include <string_view>

// Names the file as given, with a blank on each side: a book of a folder, by its full path.
std::string FailureMessage(std::string_view ansiName);

// Names the book typed into the source field by the file name part of that text, as the user sees
// it (a trailing blank included), with a blank on each side.
std::string TypedBookFailureMessage(std::string_view sourceText);

// Names a book of a pick of many by its file name alone, with no blank around it.
std::string PickedBookFailureMessage(std::string_view path);

#endif
