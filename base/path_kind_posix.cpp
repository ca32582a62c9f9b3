#include "base/path_kind.h"

#include <sys/stat.h>

PathKind PathKindOfMode(unsigned mode) {
  if (S_ISREG(mode)) return PathKind::RegularFile;
  if (S_ISDIR(mode)) return PathKind::Folder;
  if (S_ISFIFO(mode)) return PathKind::Fifo;
  if (S_ISSOCK(mode)) return PathKind::Socket;
  if (S_ISCHR(mode)) return PathKind::CharacterDevice;
  if (S_ISBLK(mode)) return PathKind::BlockDevice;
  return PathKind::Other;
}

PathEntry LookAtPath(const std::string& path) {
  PathEntry entry;
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return entry;
  if (S_ISLNK(info.st_mode)) {
    entry.link = true;
    if (::stat(path.c_str(), &info) != 0) return entry;
  }
  entry.kind = PathKindOfMode(info.st_mode);
  return entry;
}

bool IsSpecialKind(PathKind kind) {
  return kind != PathKind::Missing && kind != PathKind::RegularFile && kind != PathKind::Folder;
}
