#include "jobs/folder_walk.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/file_system.h"
#include "base/folder_enumeration.h"
#include "base/path_rules.h"
#include "jobs/folder_read_ahead.h"

namespace {

using VisitedFolders = std::unordered_set<FolderIdentity, FileIdentityHash>;

// One folder being walked: its entries, read whole, and how far the walk has come through them;
// with read-ahead, the subfolders' listings asked for as it was read, one per folder entry.
struct Level {
  std::string folder;
  std::vector<FolderEntry> entries;
  std::vector<std::shared_ptr<FolderReadAhead::Pending>> ahead;
  std::size_t next = 0;
};

bool Entered(const FolderEntry& entry, const WalkOptions& options) {
  const bool folder = entry.kind == EntryKind::Folder || (entry.kind == EntryKind::LinkToFolder && options.followLinks);
  return folder && !FileLayerDropsNameEnd(entry.name);
}

// Takes folder's listing into level, unless it could not be listed (reported) or this walk has
// listed it before under another path (a link loop, a link to a root, a diamond of links: silently
// passed over).
bool ListFolder(const std::string& folder, FolderRead read, const WalkOptions& options, VisitedFolders& visited,
                WalkObserver& observer, FolderReadAhead* readAhead, Level& level, bool top = false) {
  if (!read.open) {
    observer.OnUnlistableFolder(folder, read.openError);
    return false;
  }
  // A folder whose identity the platform will not tell is listed; the path length limit then ends a loop.
  if (read.identity && !visited.insert(*read.identity).second) return false;
  if (!top && options.passOver && read.identity == options.passOver) {
    observer.OnPassedOverFolder(folder);
    return false;
  }
  if (observer.Stopped()) return false;
  level.folder = folder;
  level.entries = std::move(read.entries);
  if (readAhead != nullptr) {
    level.ahead.resize(level.entries.size());
    for (std::size_t i = 0; i < level.entries.size(); ++i) {
      if (Entered(level.entries[i], options)) level.ahead[i] = readAhead->Ask(JoinPath(folder, level.entries[i].name));
    }
  }
  return true;
}

}  // namespace

void WalkFolder(const std::string& folder, const WalkOptions& options, WalkObserver& observer) {
  if (folder.empty()) return;
  VisitedFolders visited;
  std::optional<FolderReadAhead> readAhead;
  if (options.readAhead > 0) readAhead.emplace(options.readAhead, options.sortByName);
  FolderReadAhead* ahead = readAhead ? &*readAhead : nullptr;
  // An explicit stack rather than recursion: a deep tree costs heap, not the thread's stack.
  std::vector<Level> stack(1);
  if (!ListFolder(folder, ReadFolder(folder, options.sortByName), options, visited, observer, ahead, stack.back(),
                  /*top=*/true))
    return;
  while (!stack.empty() && !observer.Stopped()) {
    Level& current = stack.back();
    if (current.next == current.entries.size()) {
      stack.pop_back();
      continue;
    }
    const std::size_t at = current.next++;
    const FolderEntry& entry = current.entries[at];
    std::string path = JoinPath(current.folder, entry.name);
    const bool unreachable = FileLayerDropsNameEnd(entry.name);
    switch (entry.kind) {
      case EntryKind::File:
        if (unreachable) {
          observer.OnUnreachableName(path, /*folder=*/false);
        } else {
          observer.OnFile(path);
        }
        break;
      case EntryKind::Other:
        observer.OnOtherEntry(path);
        break;
      case EntryKind::LinkToFolder:
        if (!options.followLinks) {
          observer.OnOtherEntry(path);
          break;
        }
        [[fallthrough]];
      case EntryKind::Folder: {
        // Listing it by its path would list another folder (and its files would open others').
        if (unreachable) {
          observer.OnUnreachableName(path, /*folder=*/true);
          break;
        }
        // Entered at once, so the subfolder's entries come where the subfolder was met.
        std::shared_ptr<FolderReadAhead::Pending> pending = at < current.ahead.size() ? current.ahead[at] : nullptr;
        FolderRead read = pending ? ahead->Take(pending) : ReadFolder(path, options.sortByName);
        Level sub;
        if (ListFolder(path, std::move(read), options, visited, observer, ahead, sub)) stack.push_back(std::move(sub));
        break;
      }
    }
  }
}
