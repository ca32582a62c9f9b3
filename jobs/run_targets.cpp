#include "jobs/run_targets.h"

#include <algorithm>
#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <system_error>
#include <utility>
#include <vector>

#include "base/file_identity.h"
#include "base/file_system.h"
#include "base/joining_thread.h"
#include "base/path_rules.h"
#include "jobs/distinct_targets.h"
#include "jobs/name_key.h"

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

bool IsBookFile(const BookFiles& books, const std::string& path) {
  if (books.empty()) return false;
  const std::optional<FileIdentity> identity = IdentifyFile(path);
  return identity && books.count(*identity) != 0;
}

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

struct Identities {
  std::vector<std::optional<FileIdentity>> sources;
  std::vector<std::optional<FileIdentity>> targets;
};

// Each book's and each text's identity, in pieces taken by up to `workers` threads. Where a thread
// cannot be had, the calling thread does it all.
Identities IdentifyAll(const std::vector<RunBook>& books, unsigned workers) {
  Identities found;
  found.sources.resize(books.size());
  found.targets.resize(books.size());
  constexpr std::size_t kPiece = 256;
  std::atomic<std::size_t> next{0};
  const auto work = [&]() noexcept {
    for (std::size_t begin; (begin = next.fetch_add(kPiece)) < books.size();) {
      for (std::size_t i = begin; i < std::min(books.size(), begin + kPiece); ++i) {
        try {
          found.sources[i] = IdentifyFile(books[i].source);
          found.targets[i] = IdentifyFile(books[i].target);
        } catch (...) {
          // Unknown (no memory for the name), as for a file that cannot be looked at: compared by spelling.
        }
      }
    }
  };
  {
    std::vector<JoiningThread> helpers;
    const std::size_t wanted = std::min<std::size_t>(workers, (books.size() + kPiece - 1) / kPiece);
    try {
      for (std::size_t w = 1; w < wanted; ++w) helpers.emplace_back(work);
    } catch (const std::system_error&) {
    }
    work();
  }
  return found;
}

}  // namespace

void AssignTargets(std::vector<RunBook>& books, unsigned workers) {
  Identities identities = IdentifyAll(books, workers);
  const std::vector<std::optional<FileIdentity>>& sources = identities.sources;
  // Only a file that exists can be a book of the run: a run whose texts are all new needs the set of
  // its books only when a numbered name turns out to stand already.
  BookFiles bookFiles;
  bool bookFilesKnown = false;
  const auto knowBookFiles = [&] {
    if (bookFilesKnown) return;
    for (const std::optional<FileIdentity>& source : sources) {
      if (source) bookFiles.insert(*source);
    }
    bookFilesKnown = true;
  };
  if (std::any_of(identities.targets.begin(), identities.targets.end(),
                  [](const std::optional<FileIdentity>& target) { return target.has_value(); }))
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
      const std::optional<FileIdentity>& identity = identities.targets[i];
      target.isABook = identity && bookFiles.count(*identity) != 0 && identity != sources[i];
    }
    target.isARunFolder = runFolders.Holds(books[i].target);
    wanted.push_back(target);
  }
  // A numbered name is passed over where a book of the run or any folder stands: a folder is never
  // replaced by a text, so the name would only fail. Asked one at a time (MakeTargetsDistinct).
  const auto taken = [&](const std::string& path) {
    if (IsFolder(path) || runFolders.Holds(path)) return true;
    if (!IdentifyFile(path)) return false;
    knowBookFiles();
    return IsBookFile(bookFiles, path);
  };
  std::vector<bool> contested;
  std::vector<std::string> distinct = MakeTargetsDistinct(wanted, taken, contested, workers);
  for (std::size_t i = 0; i < books.size(); ++i) {
    // A number the run gave is no name the user chose.
    if (distinct[i] != books[i].target) books[i].targetNamed = false;
    books[i].target = std::move(distinct[i]);
    books[i].nameContested = contested[i];
  }
}
