/*
 * Lists a folder through the Win32 find calls, where opening the search already yields the first
 * entry. That entry waits in the state; each Next hands out the waiting one and fetches its
 * successor. The identity is read once, while opening, through a separate handle that is closed
 * again at once.
 */
#include "jobs/folder_enumeration.h"

#include <windows.h>

#include "jobs/path_rules.h"

namespace {

std::optional<FolderIdentity> IdentifyFolder(const std::string& folder) {
  // Backup semantics is what lets CreateFile open a folder; no access right is needed to read its identity.
  HANDLE handle = CreateFileA(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const BOOL known = GetFileInformationByHandle(handle, &info);
  CloseHandle(handle);
  if (!known) return std::nullopt;
  // The cast must come before the shift, since shifting a 32-bit value by 32 is undefined. High 1
  // and low 2 give 0x100000002.
  return FolderIdentity{info.dwVolumeSerialNumber,
                        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

struct FolderEnumeration::State {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAA pending{};  // the entry found but not yet handed out
  bool hasPending = false;
  std::optional<FolderIdentity> identity;
  ~State() {
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }
};

FolderEnumeration::FolderEnumeration(const std::string& folder) : state_(std::make_unique<State>()) {
  // "*.*" matches every name, with or without a dot.
  const std::string pattern = JoinPath(folder, "*.*");
  state_->find = FindFirstFileA(pattern.c_str(), &state_->pending);
  if (state_->find == INVALID_HANDLE_VALUE) return;
  state_->hasPending = true;
  state_->identity = IdentifyFolder(folder);
}

FolderEnumeration::~FolderEnumeration() = default;

bool FolderEnumeration::IsOpen() const { return state_->find != INVALID_HANDLE_VALUE; }

std::optional<FolderIdentity> FolderEnumeration::Identity() const { return state_->identity; }

bool FolderEnumeration::Next(FolderEntry& entry) {
  if (!state_->hasPending) return false;
  entry.name = state_->pending.cFileName;
  entry.isFolder = (state_->pending.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Overwrites pending, so the entry has to be copied out first. A failure here, at the end or on
  // an error, shows as false from the following Next.
  state_->hasPending = FindNextFileA(state_->find, &state_->pending) != FALSE;
  return true;
}
