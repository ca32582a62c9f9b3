// What a name stands for, looked at without opening it: whether a text may be put in its place.
#ifndef PAGEWISP_BASE_PATH_KIND_H
#define PAGEWISP_BASE_PATH_KIND_H

#include <string>

enum class PathKind {
  Missing,  // nothing there (also a link that leads nowhere)
  RegularFile,
  Folder,
  Fifo,             // on Windows: a named pipe
  Socket,
  CharacterDevice,  // on Windows: a device such as NUL or CON
  BlockDevice,
  Other,
};

struct PathEntry {
  PathKind kind = PathKind::Missing;  // what the name leads to, a link followed
  bool link = false;                    // the name itself is a symbolic link (on Windows: a reparse point)
};

// Never opens a FIFO or a device on POSIX; on Windows a device is only told by an open handle, which
// is opened without access to read or write.
PathEntry LookAtPath(const std::string& path);

// A FIFO, a socket, a device: something that is no file, which writing would act on and a rename
// would replace. Neither a regular file, a folder nor nothing.
bool IsSpecialKind(PathKind kind);

#ifndef _WIN32
// The kind that a stat st_mode gives.
PathKind PathKindOfMode(unsigned mode);
#endif

#endif
