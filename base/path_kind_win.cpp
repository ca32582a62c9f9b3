#include "base/path_kind.h"

#include <windows.h>

PathEntry LookAtPath(const std::string& path) {
  PathEntry entry;
  const DWORD attributes = GetFileAttributesA(path.c_str());
  // Nothing of that name: asking again by opening it would cost a second look. Under Wine each look
  // for a name that is not there reads the whole folder (names match case-insensitively), which in a
  // folder of thousands of texts is most of a book's time. A device answers otherwise (NUL.txt).
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return entry;
  }
  entry.link = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  // Devices have no attributes worth trusting (NUL.txt is the device NUL); what an open handle says it
  // is counts. A handle without access rights reads and writes nothing.
  HANDLE handle = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A file that another program holds without sharing is still a file.
    if (attributes != INVALID_FILE_ATTRIBUTES) {
      entry.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::RegularFile;
    }
    return entry;
  }
  switch (GetFileType(handle)) {
    case FILE_TYPE_DISK: {
      BY_HANDLE_FILE_INFORMATION information{};
      const bool folder = GetFileInformationByHandle(handle, &information) &&
                          (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
      entry.kind = folder ? PathKind::Folder : PathKind::RegularFile;
      break;
    }
    case FILE_TYPE_CHAR: entry.kind = PathKind::CharacterDevice; break;
    case FILE_TYPE_PIPE: entry.kind = PathKind::Fifo; break;
    default: entry.kind = PathKind::Other; break;
  }
  CloseHandle(handle);
  return entry;
}

bool IsSpecialKind(PathKind kind) {
  return kind != PathKind::Missing && kind != PathKind::RegularFile && kind != PathKind::Folder;
}
