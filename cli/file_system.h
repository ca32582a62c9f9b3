// The few file system questions the command line asks, with paths as byte strings in the process's code page.
#ifndef PAGEWISP_CLI_FILE_SYSTEM_H
#define PAGEWISP_CLI_FILE_SYSTEM_H

#include <string>

bool PathExists(const std::string& path);
bool IsDirectory(const std::string& path);
// True when path exists and is neither a regular file nor a folder: a device, a FIFO (on Windows:
// anything that is not a disk file, such as NUL or CON). Never opens a FIFO.
bool IsSpecialFile(const std::string& path);
// True when path itself is a symbolic link (on Windows: a reparse point).
bool IsLink(const std::string& path);

// Creates folder and any missing folders above it; true when it exists afterwards.
bool MakeDirectories(const std::string& folder);

// The operating system's words for an error code (errno; GetLastError() on Windows), one line.
std::string SystemErrorText(int code);

#endif
