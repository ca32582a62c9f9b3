// The few file system questions the command line asks, with paths as byte strings in the process's code page.
#ifndef PAGEWISP_CLI_FILE_SYSTEM_H
#define PAGEWISP_CLI_FILE_SYSTEM_H

#include <string>

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// Creates folder and any missing folders above it; true when it exists afterwards.
bool MakeDirectories(const std::string& folder);

#endif
