#include "jobs/run_targets.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/file_identity.h"
#include "base/file_system.h"
#include "base/path_rules.h"
#include "jobs/distinct_targets.h"
#include "jobs/name_key.h"
#include "jobs/shared_work.h"

namespace {

using BookFiles = std::unordered_set<FileIdentity, FileIdentityHash>;

// The folder that holds path, spelled so that the platform opens that folder: "." for a bare name, the
// root or a drive's root with its separator.
std::string FolderOf(const std::string& path) {
  std::string folder = path.substr(0, path.size() - FileNameOf(path).size());
  if (folder.empty()) return ".";
  if (folder.size() > 1 && folder[folder.size() - 2] != ':') folder.pop_back();
  return folder;
}

// The part of path before its file name, separator included: two paths with equal parts have one FolderOf.
std::string_view FolderPart(const std::string& path) {
  return std::string_view(path).substr(0, path.size() - FileNameOf(path).size());
}

// Folder keys, each folder spelling looked up once: most books of a run share a few folders.
class FolderKeys {
public:
  const std::string& KeyOf(const std::string& folder) {
    if (const auto found = keys_.find(folder); found != keys_.end()) return found->second;
    std::string key;
    if (const std::optional<FileIdentity> identity = IdentifyFile(folder)) {
      key.push_back('i');
      key.append(reinterpret_cast<const char*>(&identity->volume), sizeof identity->volume);
      key.append(reinterpret_cast<const char*>(&identity->file), sizeof identity->file);
    } else if (const std::string parent = FolderOf(folder); parent == folder) {
      key = "s" + folder;
    } else if (const std::string name = FileNameOf(folder); name == ".") {
      key = KeyOf(parent);
    } else if (name == "..") {
      key = KeyOf(FolderOf(parent));  // as Windows reads it; elsewhere such a path fails to open anyway
    } else {
      // A folder still to be made: the folder it will be made in, and its name there.
      key = KeyOf(parent) + "/" + NameKeyOf(folder);
    }
    return keys_.emplace(folder, std::move(key)).first->second;
  }

private:
  static std::string NameKeyOf(const std::string& folder) {
    return NameKey(FileNameOf(folder), NativePathSyntax(), NativeNameMatching());
  }

  std::unordered_map<std::string, std::string> keys_;
};

// The folders the run's texts go into, and every folder above them, by key: a text under one of
// their names would stand where the run needs a folder (--keep-tree makes out/x.txt/ for the subfolder
// lib/x.txt/, and lib/x.ebk2 wants out/x.txt).
class RunFolders {
public:
  RunFolders(const std::vector<RunBook>& books, FolderKeys& folders) : folders_(folders) {
    std::string_view previous;
    for (const RunBook& book : books) {
      // Books of one folder mostly stand together: their folder is looked at once.
      const std::string_view spelled = FolderPart(book.target);
      if (&book != &books.front() && spelled == previous) continue;
      previous = spelled;
      for (std::string folder = FolderOf(book.target);; folder = FolderOf(folder)) {
        if (!spellings_.insert(folder).second) break;
        keys_.insert(folders_.KeyOf(folder));
        names_.insert(NameKeyOf(folder));
        if (FolderOf(folder) == folder) break;
      }
    }
  }

  bool Holds(const std::string& path) {
    // Most texts share no name with a folder: those are told without asking the file system.
    if (names_.count(NameKeyOf(path)) == 0) return false;
    return keys_.count(folders_.KeyOf(path)) != 0;
  }

private:
  static std::string NameKeyOf(const std::string& path) {
    return NameKey(FileNameOf(path), NativePathSyntax(), NativeNameMatching());
  }

  FolderKeys& folders_;
  std::unordered_set<std::string> spellings_;
  std::unordered_set<std::string> keys_;
  std::unordered_set<std::string> names_;
};

using Identities = std::vector<std::optional<FileIdentity>>;

// The identity of each book's source or target (by `path`), in pieces taken by up to `workers` threads.
Identities IdentifyAll(const std::vector<RunBook>& books, std::string RunBook::*path, unsigned workers) {
  Identities found(books.size());
  constexpr std::size_t kPiece = 256;
  RunOnWorkers((books.size() + kPiece - 1) / kPiece, workers, [&](std::size_t piece) noexcept {
    for (std::size_t i = piece * kPiece; i < std::min(books.size(), (piece + 1) * kPiece); ++i) {
      try {
        found[i] = IdentifyFile(books[i].*path);
      } catch (...) {
        // Unknown (no memory for the name), as for a file that cannot be looked at: compared by spelling.
      }
    }
  });
  return found;
}

}  // namespace

void AssignTargets(std::vector<RunBook>& books, unsigned workers) {
  const Identities targets = IdentifyAll(books, &RunBook::target, workers);
  // Only a file that stands can be a book of the run: a run whose texts are all new looks at its books
  // (and makes the set of their files) only when a numbered name turns out to stand already.
  Identities sources;
  BookFiles bookFiles;
  bool bookFilesKnown = false;
  const auto knowBookFiles = [&] {
    if (bookFilesKnown) return;
    sources = IdentifyAll(books, &RunBook::source, workers);
    for (const std::optional<FileIdentity>& source : sources) {
      if (source) bookFiles.insert(*source);
    }
    bookFilesKnown = true;
  };
  if (std::any_of(targets.begin(), targets.end(), [](const std::optional<FileIdentity>& target) { return target.has_value(); }))
    knowBookFiles();
  FolderKeys folders;
  RunFolders runFolders(books, folders);
  std::vector<FiledTarget> wanted;
  wanted.reserve(books.size());
  const std::string* folderKey = nullptr;
  for (std::size_t i = 0; i < books.size(); ++i) {
    if (i == 0 || FolderPart(books[i].target) != FolderPart(books[i - 1].target))
      folderKey = &folders.KeyOf(FolderOf(books[i].target));
    FiledTarget target{books[i].target, *folderKey, false};
    if (!bookFiles.empty()) {
      const std::optional<FileIdentity>& identity = targets[i];
      target.isABook = identity && bookFiles.count(*identity) != 0 && identity != sources[i];
    }
    target.isARunFolder = runFolders.Holds(books[i].target);
    wanted.push_back(target);
  }
  // A numbered name is passed over where a book of the run or any folder stands: a folder is never
  // replaced by a text, so the name would only fail. Asked one at a time (MakeTargetsDistinct).
  const auto taken = [&](const std::string& path) {
    if (IsFolder(path) || runFolders.Holds(path)) return true;
    const std::optional<FileIdentity> identity = IdentifyFile(path);
    if (!identity) return false;
    knowBookFiles();
    return bookFiles.count(*identity) != 0;
  };
  std::vector<bool> contested;
  std::vector<std::string> distinct = MakeTargetsDistinct(wanted, taken, contested, workers);
  for (std::size_t i = 0; i < books.size(); ++i) {
    const bool numbered = distinct[i] != books[i].target;
    // A number the run gave is no name the user chose.
    if (numbered) books[i].targetNamed = false;
    books[i].target = std::move(distinct[i]);
    books[i].nameContested = contested[i];
    books[i].targetSeenMissing = false;
#ifndef _WIN32
    // stat follows links as LookAtPath does, and fails exactly where that finds nothing (a link that
    // leads nowhere included). Not on Windows, where a device's name has no identity either, and not
    // for a name the user gave, which may be a device to write into.
    books[i].targetSeenMissing = !numbered && !targets[i] && !books[i].targetNamed;
#endif
  }
}
