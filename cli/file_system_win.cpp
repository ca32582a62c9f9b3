/*
 * Answers path questions from the attributes Windows reports and makes folder chains by trying the
 * deepest folder first, climbing to the parent only when the path to it is missing.
 */
#include "cli/file_system.h"

#include <windows.h>

#include "cli/parent_folder.h"

bool PathExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsDirectory(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeDirectories(const std::string& folder) {
  if (folder.empty()) return false;
  if (CreateDirectoryA(folder.c_str(), nullptr)) return true;
  if (GetLastError() == ERROR_PATH_NOT_FOUND) {
    const std::string parent = ParentFolder(folder);
    if (!parent.empty() && parent != folder && MakeDirectories(parent)) {
      // The second test accepts a folder that something else made in the meantime.
      return CreateDirectoryA(folder.c_str(), nullptr) || IsDirectory(folder);
    }
    return false;
  }
  return IsDirectory(folder);
}
