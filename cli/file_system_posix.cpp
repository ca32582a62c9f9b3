/*
 * Answers path questions with stat, which follows symbolic links, and makes folder chains by
 * trying the deepest folder first and climbing to the parent only on ENOENT.
 */
#include "cli/file_system.h"

#include <cerrno>
#include <sys/stat.h>

#include "cli/parent_folder.h"

bool PathExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool IsDirectory(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectories(const std::string& folder) {
  if (folder.empty()) return false;
  if (::mkdir(folder.c_str(), 0777) == 0) return true;
  if (errno == ENOENT) {
    const std::string parent = ParentFolder(folder);
    if (!parent.empty() && parent != folder && MakeDirectories(parent)) {
      return ::mkdir(folder.c_str(), 0777) == 0 || IsDirectory(folder);
    }
    return false;
  }
  // A folder already there counts as made; a file of that name does not.
  return IsDirectory(folder);
}
