#include "base/folder_enumeration.h"

#include <windows.h>

#include "base/long_path_win.h"
#include "base/path_rules.h"
#include "base/wide_text_win.h"

namespace {

EntryKind KindOf(const WIN32_FIND_DATAW& found) {
  const DWORD attributes = found.dwFileAttributes;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    // Only name-surrogate reparse points lead elsewhere; others (cloud placeholders, deduplicated
    // folders) are the folder itself.
    const bool leadsElsewhere = (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                                (found.dwReserved0 == IO_REPARSE_TAG_SYMLINK ||
                                 found.dwReserved0 == IO_REPARSE_TAG_MOUNT_POINT);
    return leadsElsewhere ? EntryKind::LinkToFolder : EntryKind::Folder;
  }
  return (attributes & FILE_ATTRIBUTE_DEVICE) != 0 ? EntryKind::Other : EntryKind::File;
}

}  // namespace

struct FolderEnumeration::State {
  HANDLE find = INVALID_HANDLE_VALUE;
  WIN32_FIND_DATAW pending{};  // the entry found but not yet handed out
  bool hasPending = false;
  std::optional<FolderIdentity> identity;
  bool open = false;
  int openError = 0;
  ~State() {
    if (find != INVALID_HANDLE_VALUE) FindClose(find);
  }
};

FolderEnumeration::FolderEnumeration(const std::string& folder) : state_(std::make_unique<State>()) {
  // "*.*" matches every name, with or without a dot.
  const std::string pattern = JoinPath(folder, "*.*");
  state_->find = FindFirstFileW(FileCallPath(pattern).c_str(), &state_->pending);
  if (state_->find == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // Nothing matched: the folder was read and is empty (a drive's root has not even "." and "..").
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_NO_MORE_FILES) {
      state_->openError = static_cast<int>(error);
      return;
    }
  } else {
    state_->hasPending = true;
  }
  state_->open = true;
  state_->identity = IdentifyFile(folder);
}

FolderEnumeration::~FolderEnumeration() = default;

bool FolderEnumeration::IsOpen() const { return state_->open; }

int FolderEnumeration::OpenError() const { return state_->openError; }

std::optional<FolderIdentity> FolderEnumeration::Identity() const { return state_->identity; }

bool FolderEnumeration::Next(FolderEntry& entry) {
  if (!state_->hasPending) return false;
  // Named in the code page, as every path is; a character it lacks becomes its default character, as
  // the narrow listing would give it.
  entry.name = WideToAnsi(state_->pending.cFileName);
  entry.kind = KindOf(state_->pending);
  state_->hasPending = FindNextFileW(state_->find, &state_->pending) != FALSE;
  return true;
}
