#include "base/folder_enumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

namespace {

EntryKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return EntryKind::File;
  if (S_ISDIR(mode)) return EntryKind::Folder;
  return EntryKind::Other;
}

// A link counts as what it leads to; one that leads nowhere (or into a loop) is a file, left to fail when
// the converter opens it. stat never opens what it looks at.
EntryKind KindOfLink(int folder, const char* name) {
  struct stat target {};
  if (fstatat(folder, name, &target, 0) != 0) return EntryKind::File;
  const EntryKind kind = KindOfMode(target.st_mode);
  return kind == EntryKind::Folder ? EntryKind::LinkToFolder : kind;
}

EntryKind KindOf(int folder, const dirent& found) {
  switch (found.d_type) {
    case DT_REG:
      return EntryKind::File;
    case DT_DIR:
      return EntryKind::Folder;
    case DT_LNK:
      return KindOfLink(folder, found.d_name);
    case DT_UNKNOWN: {
      // Some file systems leave the type to a stat of the entry itself.
      struct stat entry {};
      if (fstatat(folder, found.d_name, &entry, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::File;
      return S_ISLNK(entry.st_mode) ? KindOfLink(folder, found.d_name) : KindOfMode(entry.st_mode);
    }
    default:
      return EntryKind::Other;
  }
}

}  // namespace

struct FolderEnumeration::State {
  DIR* dir = nullptr;
  int openError = 0;
  ~State() {
    if (dir != nullptr) closedir(dir);
  }
};

FolderEnumeration::FolderEnumeration(const std::string& folder) : state_(std::make_unique<State>()) {
  // opendir opens with O_DIRECTORY: whatever stands at the path, it is never a FIFO waited on.
  state_->dir = opendir(folder.c_str());
  if (state_->dir == nullptr) state_->openError = errno != 0 ? errno : ENOENT;
}

FolderEnumeration::~FolderEnumeration() = default;

bool FolderEnumeration::IsOpen() const { return state_->dir != nullptr; }

int FolderEnumeration::OpenError() const { return state_->openError; }

std::optional<FolderIdentity> FolderEnumeration::Identity() const {
  struct stat info {};
  // Taken from the open listing itself, so it names the folder actually being read.
  if (state_->dir == nullptr || fstat(dirfd(state_->dir), &info) != 0) return std::nullopt;
  return FolderIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool FolderEnumeration::Next(FolderEntry& entry) {
  if (state_->dir == nullptr) return false;
  const dirent* found = readdir(state_->dir);
  if (found == nullptr) return false;
  entry.name = found->d_name;
  entry.kind = KindOf(dirfd(state_->dir), *found);
  return true;
}
