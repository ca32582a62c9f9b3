#include "base/temporary_file.h"

#include <windows.h>

#include <atomic>
#include <fcntl.h>
#include <io.h>

namespace temporary_file {

void ReadUmask() {}

std::uint64_t NextSalt() {
  static std::atomic<std::uint64_t> counter{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40) ^
         (counter.fetch_add(1) << 20);
}

// Windows has no unnamed file that can be given a name later: texts always take the named way.
std::FILE* CreateUnnamed(const std::string&, int& error) {
  error = ERROR_NOT_SUPPORTED;
  return nullptr;
}
int LinkUnnamed(std::FILE*, const std::string&) { return ERROR_NOT_SUPPORTED; }
void GiveNewFileMode(std::FILE*) {}

std::FILE* CreateNew(const std::string& path, int& error) {
  // FILE_SHARE_DELETE lets the control handler remove the file while a worker still writes it.
  HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                              CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    error = static_cast<int>(GetLastError());
    return nullptr;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
  std::FILE* stream = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
  if (stream == nullptr) {
    error = ERROR_TOO_MANY_OPEN_FILES;
    if (fd >= 0) {
      _close(fd);
    } else {
      CloseHandle(handle);
    }
    DeleteFileA(path.c_str());
  }
  return stream;
}

bool AlreadyExists(int error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }
int NameTooLong() { return ERROR_FILENAME_EXCED_RANGE; }
int CloseFailure() { return ERROR_WRITE_FAULT; }
int NoStream() { return ERROR_INVALID_HANDLE; }
void Remove(const std::string& path) { DeleteFileA(path.c_str()); }
PathEntry TakeOverTarget(std::FILE* stream, const std::string& to) {
  const PathEntry entry = LookAtPath(to);
  if (entry.kind != PathKind::RegularFile) return entry;
  // The text that replaces a file keeps the attributes the user gave that file (hidden, system, archive,
  // not indexed), given through the open handle. Read-only stays the user's word: the rename over such
  // a file is refused.
  const DWORD replaced = GetFileAttributesA(to.c_str());
  if (replaced == INVALID_FILE_ATTRIBUTES) return entry;
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO basic{};  // times of 0 are left as they are
  basic.FileAttributes = (replaced & kKept) != 0 ? (replaced & kKept) : FILE_ATTRIBUTE_NORMAL;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
  return entry;
}

int Replace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : static_cast<int>(GetLastError());
}

int FlushToDisk(std::FILE* stream) {
  if (std::fflush(stream) != 0) return ERROR_WRITE_FAULT;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return FlushFileBuffers(handle) ? 0 : static_cast<int>(GetLastError());
}

int FlushFolderOf(const std::string&) { return 0; }

int ReplaceSynced(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)
             ? 0
             : static_cast<int>(GetLastError());
}

}  // namespace temporary_file
