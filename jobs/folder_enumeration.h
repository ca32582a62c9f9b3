// One open listing of one folder's entries, in the order the platform returns them.
#ifndef PAGEWISP_JOBS_FOLDER_ENUMERATION_H
#define PAGEWISP_JOBS_FOLDER_ENUMERATION_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// What makes a folder the same folder under another path (a link, a second mount).
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FolderIdentity&) const = default;
};

struct FolderEntry {
  std::string name;
  bool isFolder = false;  // the platform's directory attribute, links followed
};

class FolderEnumeration {
public:
  // Opens the listing; IsOpen() tells whether that worked.
  explicit FolderEnumeration(const std::string& folder);
  ~FolderEnumeration();
  FolderEnumeration(const FolderEnumeration&) = delete;
  FolderEnumeration& operator=(const FolderEnumeration&) = delete;

  bool IsOpen() const;
  // Unknown when the platform will not tell.
  std::optional<FolderIdentity> Identity() const;
  // The next entry, "." and ".." included; false once there is none.
  bool Next(FolderEntry& entry);

private:
  struct State;
  std::unique_ptr<State> state_;
};

#endif
