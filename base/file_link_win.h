// A second name for a file open on Windows, given through its handle: the Windows counterpart of linking
// an unnamed file in on Linux, for a file whose first name goes as it is closed.
#ifndef PAGEWISP_BASE_FILE_LINK_WIN_H
#define PAGEWISP_BASE_FILE_LINK_WIN_H

#include <windows.h>

#include <string>

// True when the file system of the file open as handle takes hard links: one that says so, and NTFS,
// which always has (Wine calls every Unix file system NTFS, and they take links, but it leaves the flag
// out). FAT and exFAT (USB sticks, SD cards) do not; neither does a volume that cannot be asked.
bool FileSystemTakesHardLinks(HANDLE handle);

// Gives the file open as handle the name to (a Win32 path, as CreateFile takes it), replacing a file
// that stands there when replace is set; 0 or the Win32 error. The handle needs no access of its own.
DWORD LinkOpenFile(HANDLE handle, const std::wstring& to, bool replace);

#endif
