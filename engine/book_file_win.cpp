#include "engine/book_file.h"

#include <windows.h>

#include <string>
#include <string_view>

#include "base/file_system.h"
#include "base/long_path_win.h"

namespace {

using engine_detail::FileStamp;
using engine_detail::SourceOpenFailure;

HANDLE HandleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Names that reach a device rather than a file system: the reserved names ("CON", "NUL", "COM1"...),
// which Windows spells out in full as \\.\NAME, and paths that start that way themselves (named
// pipes, volumes).
bool IsDevicePath(const std::wstring& path) {
  wchar_t full[MAX_PATH];
  const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
  return length > 4 && length < MAX_PATH && std::wstring_view(full, 4) == L"\\\\.\\";
}

void Refuse(SourceOpenFailure* failure, HANDLE handle, DWORD error) {
  if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  if (error != 0) {
    failure->systemError = static_cast<int>(error);
  } else {
    failure->notRegularFile = true;
  }
}

FileStamp StampOfInfo(const BY_HANDLE_FILE_INFORMATION& info) {
  return {static_cast<std::int64_t>(static_cast<std::uint64_t>(info.nFileSizeHigh) << 32 | info.nFileSizeLow),
          static_cast<std::int64_t>(static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32 |
                                    info.ftLastWriteTime.dwLowDateTime)};
}

}  // namespace

BookFile BookFile::Open(const char* path, SourceOpenFailure* failure, std::optional<FileStamp>* stamp) noexcept {
  *failure = {};
  std::wstring callPath;
  try {
    callPath = FileCallPath(path);
  } catch (...) {
    Refuse(failure, INVALID_HANDLE_VALUE, ERROR_NOT_ENOUGH_MEMORY);
    return {};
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
    Refuse(failure, INVALID_HANDLE_VALUE, IsFolder(path) || IsDevicePath(callPath) ? 0 : error);
    return {};
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    Refuse(failure, handle, 0);
    return {};
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(handle, &info)) {
    Refuse(failure, handle, GetLastError());
    return {};
  }
  if (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    Refuse(failure, handle, 0);
    return {};
  }
  BookFile book(reinterpret_cast<std::intptr_t>(handle));
  const FileStamp taken = StampOfInfo(info);
  book.sizeAtOpen_ = taken.size;
  if (stamp != nullptr) *stamp = taken;
  return book;
}

void BookFile::Close() noexcept {
  if (handle_ != kNoHandle) CloseHandle(HandleOf(handle_));
  handle_ = kNoHandle;
}

std::int64_t BookFile::ReadFromFile(std::uint64_t position, unsigned char* into, std::size_t length) const noexcept {
  // One call reads at most 4 GiB less one; the caller asks again for the rest.
  const DWORD asked = length > 0xFFFFFFF0u ? 0xFFFFFFF0u : static_cast<DWORD>(length);
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(position >> 32);
  DWORD got = 0;
  if (ReadFile(HandleOf(handle_), into, asked, &got, &at)) return got;
  if (GetLastError() == ERROR_HANDLE_EOF) return 0;
  return -1;
}

std::int64_t BookFile::Size() const noexcept {
  LARGE_INTEGER size;
  if (!IsOpen() || GetFileType(HandleOf(handle_)) != FILE_TYPE_DISK || !GetFileSizeEx(HandleOf(handle_), &size)) return -1;
  return static_cast<std::int64_t>(size.QuadPart);
}

bool BookFile::Stamp(FileStamp* stamp) const noexcept {
  BY_HANDLE_FILE_INFORMATION info;
  if (!IsOpen() || !GetFileInformationByHandle(HandleOf(handle_), &info)) return false;
  *stamp = StampOfInfo(info);
  return true;
}

std::optional<FileIdentity> BookFile::Identity() const noexcept {
  BY_HANDLE_FILE_INFORMATION info{};
  if (!IsOpen() || !GetFileInformationByHandle(HandleOf(handle_), &info)) return std::nullopt;
  return FileIdentity{info.dwVolumeSerialNumber,
                      (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}
