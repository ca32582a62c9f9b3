// What makes a file or folder the same one under another path (a link, "..", a second mount, a hard link).
#ifndef PAGEWISP_BASE_FILE_IDENTITY_H
#define PAGEWISP_BASE_FILE_IDENTITY_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

// Device and inode; on Windows the volume serial number and the file index.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& identity) const {
    return std::hash<std::uint64_t>()(identity.file) ^ (std::hash<std::uint64_t>()(identity.volume) * 31);
  }
};

// The identity of what path leads to (links followed), file or folder; unknown when nothing is there
// or the platform will not tell. Never opens a FIFO or a device for reading.
std::optional<FileIdentity> IdentifyFile(const std::string& path);
// The identity of the file open as stream; unknown when the platform will not tell.
std::optional<FileIdentity> IdentifyOpenFile(std::FILE* stream) noexcept;

#endif
