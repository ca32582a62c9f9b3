// The file system questions both front ends ask, with paths as byte strings in the process's code page.
#ifndef PAGEWISP_BASE_FILE_SYSTEM_H
#define PAGEWISP_BASE_FILE_SYSTEM_H

#include <string>
#include <string_view>
#include <vector>

bool PathExists(const std::string& path);
// True when path is a folder (links followed).
bool IsFolder(const std::string& path);
// True when path itself is a symbolic link (on Windows: a reparse point).
bool IsLink(const std::string& path);

// Creates folder and any missing folders above it, saying why not: 0 when folder exists afterwards, else the error of the creation that
// failed (errno; GetLastError() on Windows), with that folder (folder itself or one above it) in failedAt.
// made, when given, gets each folder this call created, the highest first.
int CreateFolders(const std::string& folder, std::string& failedAt, std::vector<std::string>* made = nullptr);

// True when error says the disk (or the user's quota on it) is full.
bool IsDiskFull(int error);

// The path that opens what the Win32 file layer would open for `typed`: there, blanks at the end of a
// name are ignored by the layer itself, so the text passes unchanged; elsewhere they are dropped here,
// so that the blank the file picker puts behind each path does no harm.
std::string AsOpenedByFileLayer(std::string_view typed);

// True when the Win32 file layer cannot reach an entry of this name by its path: it drops dots and
// blanks at the end of every name it is given, so the folder "d." or "d " that a listing shows would
// be opened as "d". Never so on POSIX, where every name but "." and ".." opens as it is listed.
bool FileLayerDropsNameEnd(std::string_view name);

// The operating system's words for an error code (errno; GetLastError() on Windows), one line.
std::string SystemErrorText(int code);

#endif
