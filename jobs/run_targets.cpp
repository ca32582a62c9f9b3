#include "jobs/run_targets.h"

#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/file_identity.h"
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

}  // namespace

void AssignTargets(std::vector<RunBook>& books) {
  BookFiles bookFiles;
  std::vector<std::optional<FileIdentity>> sources;
  sources.reserve(books.size());
  for (const RunBook& book : books) {
    sources.push_back(IdentifyFile(book.source));
    if (sources.back()) bookFiles.insert(*sources.back());
  }
  FolderKeys folders;
  std::vector<FiledTarget> wanted;
  wanted.reserve(books.size());
  for (std::size_t i = 0; i < books.size(); ++i) {
    FiledTarget target{books[i].target, folders.KeyOf(FolderOf(books[i].target)), false};
    if (!bookFiles.empty()) {
      const std::optional<FileIdentity> identity = IdentifyFile(books[i].target);
      target.isABook = identity && bookFiles.count(*identity) != 0 && identity != sources[i];
    }
    wanted.push_back(std::move(target));
  }
  std::vector<bool> contested;
  std::vector<std::string> distinct = MakeTargetsDistinct(
      wanted, [&](const std::string& path) { return IsBookFile(bookFiles, path); }, contested);
  for (std::size_t i = 0; i < books.size(); ++i) {
    // A number the run gave is no name the user chose.
    if (distinct[i] != books[i].target) books[i].targetNamed = false;
    books[i].target = std::move(distinct[i]);
    books[i].nameContested = contested[i];
  }
}
