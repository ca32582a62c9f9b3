// One open listing of one folder's entries, in the order the platform returns them.
#ifndef PAGEWISP_BASE_FOLDER_ENUMERATION_H
#define PAGEWISP_BASE_FOLDER_ENUMERATION_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/file_identity.h"

// What makes a folder the same folder under another path (a link, a second mount).
using FolderIdentity = FileIdentity;

// What an entry is, told from the listing and the entry's own attributes; the entry is never opened to
// tell, so a FIFO or a device is never waited on.
enum class EntryKind {
  File,          // a regular file, a link to one, or a link that leads nowhere
  Folder,        // a folder itself (not through a link)
  LinkToFolder,  // a link (on Windows: a reparse point) that leads to a folder
  Other,         // a FIFO, socket or device, or a link to one
};

struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::File;
};

class FolderEnumeration {
public:
  // Opens the listing; IsOpen() tells whether that worked.
  explicit FolderEnumeration(const std::string& folder);
  ~FolderEnumeration();
  FolderEnumeration(const FolderEnumeration&) = delete;
  FolderEnumeration& operator=(const FolderEnumeration&) = delete;

  bool IsOpen() const;
  // Why the listing could not be opened: errno, or GetLastError() on Windows; 0 when it is open. A
  // folder without entries is open, not failed.
  int OpenError() const;
  // Unknown when the platform will not tell.
  std::optional<FolderIdentity> Identity() const;
  // The next entry, "." and ".." included; false once there is none.
  bool Next(FolderEntry& entry);

private:
  struct State;
  std::unique_ptr<State> state_;
};

#endif
