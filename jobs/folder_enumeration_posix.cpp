#include "jobs/folder_enumeration.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

struct FolderEnumeration::State {
  DIR* dir = nullptr;
  ~State() {
    if (dir != nullptr) closedir(dir);
  }
};

FolderEnumeration::FolderEnumeration(const std::string& folder) : state_(std::make_unique<State>()) {
  state_->dir = opendir(folder.c_str());
}

FolderEnumeration::~FolderEnumeration() = default;

bool FolderEnumeration::IsOpen() const { return state_->dir != nullptr; }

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
  switch (found->d_type) {
    case DT_DIR:
      entry.isFolder = true;
      break;
    case DT_LNK:
    case DT_UNKNOWN: {
      // A link counts as what it leads to, as a directory attribute would say; one that leads
      // nowhere is listed as a file and left to fail in the converter.
      struct stat info {};
      entry.isFolder = fstatat(dirfd(state_->dir), found->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
      break;
    }
    default:
      entry.isFolder = false;
      break;
  }
  return true;
}
