#include "jobs/folder_walk.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/file_system.h"
#include "base/folder_enumeration.h"
#include "base/path_rules.h"

namespace {

using VisitedFolders = std::unordered_set<FolderIdentity, FileIdentityHash>;

// One folder being walked: its entries, read whole, and how far the walk has come through them.
// Reading a folder whole before descending keeps one listing open at a time, however deep the tree.
struct Level {
  std::string folder;
  std::vector<FolderEntry> entries;
  std::size_t next = 0;
};

// Lists folder into level, unless it cannot be listed (reported) or this walk has listed it before
// under another path (a link loop, a link to a root, a diamond of links: silently passed over).
bool ListFolder(const std::string& folder, const WalkOptions& options, VisitedFolders& visited,
                WalkObserver& observer, Level& level, bool top = false) {
  FolderEnumeration listing(folder);
  if (!listing.IsOpen()) {
    observer.OnUnlistableFolder(folder, listing.OpenError());
    return false;
  }
  // A folder whose identity the platform will not tell is listed; the path length limit then ends a loop.
  if (const std::optional<FolderIdentity> identity = listing.Identity(); identity && !visited.insert(*identity).second)
    return false;
  if (!top && options.passOver && listing.Identity() == options.passOver) {
    observer.OnPassedOverFolder(folder);
    return false;
  }
  level.folder = folder;
  FolderEntry entry;
  while (listing.Next(entry)) {
    if (observer.Stopped()) return false;
    if (entry.name == "." || entry.name == "..") continue;
    level.entries.push_back(std::move(entry));
    entry = FolderEntry();
  }
  if (options.sortByName) {
    // std::string compares its chars as unsigned: bytewise.
    std::sort(level.entries.begin(), level.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  }
  return true;
}

}  // namespace

void WalkFolder(const std::string& folder, const WalkOptions& options, WalkObserver& observer) {
  if (folder.empty()) return;
  VisitedFolders visited;
  // An explicit stack rather than recursion: a deep tree costs heap, not the thread's stack.
  std::vector<Level> stack(1);
  if (!ListFolder(folder, options, visited, observer, stack.back(), /*top=*/true)) return;
  while (!stack.empty() && !observer.Stopped()) {
    Level& current = stack.back();
    if (current.next == current.entries.size()) {
      stack.pop_back();
      continue;
    }
    const FolderEntry& entry = current.entries[current.next++];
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
        Level sub;
        if (ListFolder(path, options, visited, observer, sub)) stack.push_back(std::move(sub));
        break;
      }
    }
  }
}
