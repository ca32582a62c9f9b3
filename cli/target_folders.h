// The folders a run's texts go into, made before the first book, and what became of those that
// could not be made: each is reported once, and a book whose text needed one fails for its reason.
#ifndef PAGEWISP_CLI_TARGET_FOLDERS_H
#define PAGEWISP_CLI_TARGET_FOLDERS_H

#include <string>
#include <vector>

struct FolderFailure {
  std::string folder;    // as planned
  std::string failedAt;  // the folder whose creation failed: folder itself or one above it
  int systemError = 0;
};

class TargetFolders {
public:
  // Makes each folder with the ones above it, in order; a folder below one that failed is not tried
  // again and is not a failure of its own. Returns the failures new with this call. With sync the
  // entry of each folder made is put on the disk (its parent synced) once it is made, so a
  // text synced into it later is not lost with its folder.
  std::vector<FolderFailure> Make(const std::vector<std::string>& folders, bool sync = false);

  // The failure that keeps the folder of target from existing, or null.
  const FolderFailure* FailureFor(const std::string& target) const;

private:
  const FolderFailure* Below(const std::string& path) const;

  std::vector<FolderFailure> failures_;
};

#endif
