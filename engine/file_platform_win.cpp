#include "engine/file_platform.h"

#include <io.h>
#include <stdio.h>
#include <windows.h>

namespace engine_detail {
namespace {

bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, info) != 0;
}

HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

bool SeekFromStart(std::FILE* stream, std::uint64_t position) noexcept {
  if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return _fseeki64(stream, static_cast<__int64>(position), SEEK_SET) == 0;
}

std::int64_t RegularFileSize(std::FILE* stream) noexcept {
  HANDLE handle = HandleOf(stream);
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

bool IsSameFile(std::FILE* stream, const char* path) noexcept {
  BY_HANDLE_FILE_INFORMATION open;
  if (!IdentityOf(HandleOf(stream), &open)) return false;
  // No access rights are asked for, so this works on a file another program holds open;
  // the flag lets folders be opened too.
  HANDLE named = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                             FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION other;
  bool known = IdentityOf(named, &other);
  CloseHandle(named);
  return known && open.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
         open.nFileIndexHigh == other.nFileIndexHigh && open.nFileIndexLow == other.nFileIndexLow;
}

}  // namespace engine_detail
