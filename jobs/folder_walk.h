// Walks the tree below a folder and says what it meets: files, folders it cannot list, other entries.
#ifndef PAGEWISP_JOBS_FOLDER_WALK_H
#define PAGEWISP_JOBS_FOLDER_WALK_H

#include <optional>
#include <string>

#include "base/folder_enumeration.h"

struct WalkOptions {
  // Names sorted bytewise within each folder, so two walks over one tree meet entries in the same
  // order; otherwise the order the platform lists them in.
  bool sortByName = false;
  // Enter links to folders (on Windows: reparse points to folders). Either way every folder, by
  // identity, is listed at most once per walk, so a link loop, a link to a root or a diamond of
  // links ends and never meets a file twice.
  bool followLinks = true;
  // A folder below the top one that is never entered, by identity, however it is reached (the run's
  // own output folder). The top folder itself is always listed.
  std::optional<FolderIdentity> passOver;
  // Helper threads that list the subfolders of each folder read ahead of the walk (FolderReadAhead),
  // so that a tree of many folders is not listed one folder after another; what the observer hears,
  // and its order, stay the same. 0: every folder is listed by the walk itself, as it gets there.
  unsigned readAhead = 0;
};

class WalkObserver {
public:
  virtual ~WalkObserver() = default;
  // A file: a regular file, a link to one, or a link that leads nowhere (left to fail when opened).
  // path is JoinPath(folder, name) at every level below the top folder.
  virtual void OnFile(const std::string& path) = 0;
  // A folder that could not be listed (no permission, path too long, vanished); systemError is
  // errno, or GetLastError() on Windows. The top folder is reported here too.
  virtual void OnUnlistableFolder(const std::string& folder, int systemError) {
    (void)folder; (void)systemError;
  }
  // An entry that is neither a file nor a folder (FIFO, socket, device), or a link to a folder that
  // is not followed. Never opened.
  virtual void OnOtherEntry(const std::string& path) { (void)path; }
  // The folder WalkOptions::passOver names, met at path (once per walk).
  virtual void OnPassedOverFolder(const std::string& path) { (void)path; }
  // An entry whose name the platform's file layer cannot open by its path (on Windows a name ending
  // in a dot or a blank, which the layer drops: "d." would open "d"). A folder is never entered; by
  // default it is passed over, as the folder its path leads to is listed under its own name anyway,
  // and a file is handed to OnFile, to be opened as the layer opens it.
  virtual void OnUnreachableName(const std::string& path, bool folder) {
    if (!folder) OnFile(path);
  }
  // Asked at every entry: true ends the walk there.
  virtual bool Stopped() { return false; }
};

// Depth-first: a subfolder's entries come where the subfolder was met. An empty folder text lists
// nothing (on Windows it would reach the root of the current drive). The walk keeps no recursion and
// one listing open at a time (and one more for each read-ahead helper): what it holds is the entry
// names of the folders on the current path, and with read-ahead those of their subfolders.
void WalkFolder(const std::string& folder, const WalkOptions& options, WalkObserver& observer);

#endif
