#include "base/temporary_file.h"

#include <windows.h>

#include <atomic>
#include <fcntl.h>
#include <io.h>

#include "base/long_path_win.h"

namespace temporary_file {
namespace {

// Neither Windows nor Wine renames over a file that is open, even for a moment and without any access
// to its data, nor a file that another program opened without sharing its removal: another run that
// looks at the same text (what stands there, which file it is, as every run asks before it writes), a
// second instance of either program, an indexer or a virus scanner. Such a look ends at once, so the
// rename is tried again, for a few seconds at most. A read-only text is the user's word and a folder is
// no text: those are refused at once.
constexpr DWORD kRenamePatienceMs = 5000;

bool MayBeOpenElsewhere(DWORD error, const std::wstring& to) {
  if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) return false;
  const DWORD attributes = GetFileAttributesW(to.c_str());
  return attributes == INVALID_FILE_ATTRIBUTES ||
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) == 0;
}

int RenameOver(const std::string& from, const std::string& to, DWORD flags) {
  const std::wstring source = FileCallPath(from);
  const std::wstring target = FileCallPath(to);
  DWORD pause = 1;
  for (DWORD waited = 0;; waited += pause, pause = pause < 64 ? pause * 2 : pause) {
    if (MoveFileExW(source.c_str(), target.c_str(), flags)) return 0;
    const DWORD error = GetLastError();
    if (waited >= kRenamePatienceMs || !MayBeOpenElsewhere(error, target)) return static_cast<int>(error);
    Sleep(pause);
  }
}

}  // namespace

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
  const std::wstring callPath = FileCallPath(path);
  HANDLE handle = CreateFileW(callPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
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
    DeleteFileW(callPath.c_str());
  }
  return stream;
}

bool AlreadyExists(int error) { return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS; }
int NameTooLong() { return ERROR_FILENAME_EXCED_RANGE; }
int CloseFailure() { return ERROR_WRITE_FAULT; }
int NoStream() { return ERROR_INVALID_HANDLE; }
void Remove(const std::string& path) { DeleteFileW(FileCallPath(path).c_str()); }
PathEntry TakeOverTarget(std::FILE* stream, const std::string& to) {
  const PathEntry entry = LookAtPath(to);
  if (entry.kind != PathKind::RegularFile) return entry;
  // The text that replaces a file keeps the attributes the user gave that file (hidden, system, archive,
  // not indexed), given through the open handle. Read-only stays the user's word: the rename over such
  // a file is refused.
  const DWORD replaced = GetFileAttributesW(FileCallPath(to).c_str());
  if (replaced == INVALID_FILE_ATTRIBUTES) return entry;
  constexpr DWORD kKept =
      FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  FILE_BASIC_INFO basic{};  // times of 0 are left as they are
  basic.FileAttributes = (replaced & kKept) != 0 ? (replaced & kKept) : FILE_ATTRIBUTE_NORMAL;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
  return entry;
}

int Replace(const std::string& from, const std::string& to) { return RenameOver(from, to, MOVEFILE_REPLACE_EXISTING); }

int FlushToDisk(std::FILE* stream) {
  if (std::fflush(stream) != 0) return ERROR_WRITE_FAULT;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
  return FlushFileBuffers(handle) ? 0 : static_cast<int>(GetLastError());
}

int FlushFolderOf(const std::string&) { return 0; }

int ReplaceSynced(const std::string& from, const std::string& to) {
  return RenameOver(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace temporary_file
