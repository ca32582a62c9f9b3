#include "engine/file_platform.h"

#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/file_system.h"
#include "base/long_path_win.h"

namespace engine_detail {
namespace {

bool IdentityOf(HANDLE handle, BY_HANDLE_FILE_INFORMATION* info) {
  return handle != INVALID_HANDLE_VALUE && GetFileInformationByHandle(handle, info) != 0;
}

HANDLE HandleOf(std::FILE* stream) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// Names that reach a device rather than a file system: the reserved names ("CON", "NUL", "COM1"...),
// which Windows spells out in full as \\.\NAME, and paths that start that way themselves (named
// pipes, volumes).
bool IsDevicePath(const std::wstring& path) {
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  return length > 4 && length < MAX_PATH && std::wstring_view(full, 4) == L"\\\\.\\";
}

std::FILE* Refuse(SourceOpenFailure* failure, DWORD error) {
  if (error != 0) {
    failure->systemError = static_cast<int>(error);
  } else {
    failure->notRegularFile = true;
  }
  return nullptr;
}

}  // namespace

std::FILE* OpenRegularFileForReading(const char* path, SourceOpenFailure* failure,
                                     std::optional<FileStamp>* stamp) noexcept {
  *failure = {};
  std::wstring callPath;
  try {
    callPath = FileCallPath(path);
  } catch (...) {
    return Refuse(failure, ERROR_NOT_ENOUGH_MEMORY);
  }
  // Reading stands in no other program's way: it may write, rename or remove the book meanwhile (the
  // open file stays the one being read, and a change shows in its stamp), and nothing that another run
  // or instance renames in the folder is held up by it. Opening does not wait on a named pipe or a
  // device ("CON", "COM1"); only reading would, so the handle's type is checked before anything is
  // read. The flag lets a folder be opened, and so be told apart from a file that is refused.
  HANDLE handle = CreateFileW(callPath.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A device that cannot be opened here (a console that is not attached, a busy port) is still
    // no book.
    return Refuse(failure, IsFolder(path) || IsDevicePath(callPath) ? 0 : error);
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    CloseHandle(handle);
    return Refuse(failure, 0);
  }
  if (!GetFileInformationByHandle(handle, &info)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    return Refuse(failure, error);
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    CloseHandle(handle);
    return Refuse(failure, 0);
  }
  // From here the runtime owns the handle: closing the descriptor or the stream closes it.
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
  if (fd == -1) {
    CloseHandle(handle);
    return Refuse(failure, ERROR_TOO_MANY_OPEN_FILES);
  }
  std::FILE* stream = _fdopen(fd, "rb");
  if (!stream) {
    _close(fd);
    return Refuse(failure, ERROR_TOO_MANY_OPEN_FILES);
  }
  if (FileStamp taken; stamp != nullptr && StampOf(stream, &taken)) *stamp = taken;
  return stream;
}

std::FILE* CreateForWriting(const char* path) noexcept {
  try {
    return _wfopen(FileCallPath(path).c_str(), L"wb");
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

void ClearSystemError() noexcept {
  errno = 0;
  _doserrno = 0;
  SetLastError(0);
}

int LastSystemError() noexcept {
  // The runtime keeps the Windows error of its failed call in _doserrno; errors it finds itself
  // (no free descriptor, say) leave only errno.
  if (_doserrno != 0) return static_cast<int>(_doserrno);
  if (const DWORD error = GetLastError(); error != 0) return static_cast<int>(error);
  return errno == EMFILE ? ERROR_TOO_MANY_OPEN_FILES : 0;
}

// No gathered write through the C runtime: two writes, which its buffer joins where it can.
std::size_t WriteBoth(std::FILE* stream, const unsigned char* first, std::size_t firstLength,
                      const unsigned char* second, std::size_t secondLength) noexcept {
  const std::size_t done = firstLength == 0 ? 0 : std::fwrite(first, 1, firstLength, stream);
  if (done < firstLength || secondLength == 0) return done;
  return done + std::fwrite(second, 1, secondLength, stream);
}

bool SeekFromStart(std::FILE* stream, std::uint64_t position) noexcept {
  if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return _fseeki64(stream, static_cast<__int64>(position), SEEK_SET) == 0;
}

ReadAtResult ReadAt(std::FILE* stream, std::uint64_t position, unsigned char* into, std::size_t length) noexcept {
  ClearSystemError();
  if (!SeekFromStart(stream, position)) return ReadAtResult::SystemError;
  if (length == 0 || std::fread(into, 1, length, stream) == length) return ReadAtResult::Whole;
  return std::ferror(stream) ? ReadAtResult::SystemError : ReadAtResult::FileEnded;
}

std::int64_t RegularFileSize(std::FILE* stream) noexcept {
  HANDLE handle = HandleOf(stream);
  if (handle == INVALID_HANDLE_VALUE || GetFileType(handle) != FILE_TYPE_DISK) return -1;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(handle, &size)) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

bool StampOf(std::FILE* stream, FileStamp* stamp) noexcept {
  BY_HANDLE_FILE_INFORMATION info;
  if (!IdentityOf(HandleOf(stream), &info)) return false;
  stamp->size = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow);
  stamp->modified = static_cast<std::int64_t>(static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                              info.ftLastWriteTime.dwLowDateTime);
  return true;
}

}  // namespace engine_detail
