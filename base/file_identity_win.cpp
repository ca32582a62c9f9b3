#include "base/file_identity.h"

#include <windows.h>

#include <io.h>

#include "base/long_path_win.h"

namespace {

std::optional<FileIdentity> IdentityOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
  // No access right is needed to read an identity; backup semantics lets CreateFile open a folder too.
  HANDLE handle = CreateFileW(FileCallPath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  const std::optional<FileIdentity> identity = IdentityOf(handle);
  CloseHandle(handle);
  return identity;
}

std::optional<FileIdentity> IdentifyOpenFile(std::FILE* stream) noexcept {
  return IdentityOf(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))));
}
