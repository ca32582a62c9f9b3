#include "base/temporary_file.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <memory>
#include <fcntl.h>
#include <io.h>

#include "base/file_link_win.h"
#include "base/long_path_win.h"

namespace temporary_file {
namespace {

// Neither Windows nor Wine renames (or links) over a file that is open, even for a moment and without
// any access to its data, nor a file that another program opened without sharing its removal: another
// run that looks at the same text (what stands there, which file it is, as every run asks before it
// writes), a second instance of either program, an indexer or a virus scanner. Such a look ends at
// once, so the step is tried again, for a few seconds at most. A read-only text is the user's word and a
// folder is no text: those are refused at once.
constexpr DWORD kPlacePatienceMs = 5000;

bool RefusedAtOnce(const std::wstring& to) {
  const DWORD attributes = GetFileAttributesW(to.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

bool MayBeOpenElsewhere(DWORD error, const std::wstring& to) {
  return (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) && !RefusedAtOnce(to);
}

// Runs attempt (0 or an error) until it succeeds, fails for a reason that waiting does not mend, or the
// patience is spent. What is refused at once is refused here first: Wine would link and rename over a
// read-only text that Windows keeps.
template <typename Attempt>
DWORD Patiently(const std::wstring& to, Attempt attempt) {
  if (RefusedAtOnce(to)) return ERROR_ACCESS_DENIED;
  DWORD pause = 1;
  for (DWORD waited = 0;; waited += pause, pause = pause < 64 ? pause * 2 : pause) {
    const DWORD error = attempt();
    if (error == 0) return 0;
    if (waited >= kPlacePatienceMs || !MayBeOpenElsewhere(error, to)) return error;
    Sleep(pause);
  }
}

HANDLE HandleOf(std::FILE* stream) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream))); }

// The mark that has the system remove the file when its last handle closes: when the stream is
// closed, and when the process ends, by TerminateProcess or a crash too, since the system closes the
// handles of a process that ends. Only this handle is open on the file, so nothing else keeps it.
bool MarkForDeletion(HANDLE handle, bool deleted) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = deleted ? TRUE : FALSE;
  return SetFileInformationByHandle(handle, FileDispositionInfo, &disposition, sizeof disposition) != FALSE;
}

// Renames the open file itself: a file marked for deletion cannot be opened again by name, as
// MoveFileEx would open it. The name is a Win32 path, as CreateFile takes it.
class RenameRequest {
public:
  explicit RenameRequest(const std::wstring& to)
      : bytes_(offsetof(FILE_RENAME_INFO, FileName) + (to.size() + 1) * sizeof(wchar_t)),
        storage_(std::make_unique<unsigned char[]>(bytes_)) {
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(storage_.get());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(to.size() * sizeof(wchar_t));
    std::memcpy(info->FileName, to.c_str(), (to.size() + 1) * sizeof(wchar_t));
  }
  bool ApplyTo(HANDLE handle) const {
    return SetFileInformationByHandle(handle, FileRenameInfo, storage_.get(), static_cast<DWORD>(bytes_)) != FALSE;
  }

private:
  std::size_t bytes_;
  std::unique_ptr<unsigned char[]> storage_;
};

// Where the file system takes no links. A marked file's mark goes only for each try of the rename (a
// file renamed with it would vanish under its new name, and the text it replaced with it) and comes back
// before a pause, so only a process killed inside one try leaves this file under its temporary name;
// the control handler waits for the step (InterruptHold) and removes it by name. markLost: the mark
// could not be given back, so the file stays unless it is removed by name.
DWORD RenameOver(HANDLE handle, const std::wstring& to, bool marked, bool& markLost) {
  const RenameRequest request(to);
  return Patiently(to, [&]() -> DWORD {
    if (marked && !MarkForDeletion(handle, false)) return GetLastError();
    if (request.ApplyTo(handle)) return 0;
    const DWORD error = GetLastError();
    if (marked && !MarkForDeletion(handle, true)) {
      markLost = true;
      return error == 0 ? ERROR_WRITE_FAULT : error;
    }
    return error;
  });
}

}  // namespace

void ReadUmask() {}

std::uint64_t NextSalt() {
  static std::atomic<std::uint64_t> counter{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  // Calls within one tick still differ: counts 0 and 1 differ in bit 20, and the atomic counter
  // gives no two threads the same count.
  return static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40) ^
         (counter.fetch_add(1) << 20);
}

// Windows has no unnamed file that can be given a name later: texts always take the named way.
std::FILE* CreateUnnamed(const std::string&, int& error) {
  error = ERROR_NOT_SUPPORTED;
  return nullptr;
}
// The file that vanishes Always gets its second name as an unnamed file gets its first: never over
// what stands there, so there is nothing to look at first, nor anything open elsewhere to wait for.
int LinkUnnamed(std::FILE* stream, const std::string& path) {
  return static_cast<int>(LinkOpenFile(HandleOf(stream), FileCallPath(path), false));
}
void GiveNewFileMode(std::FILE*) {}

// Made with its removal on close where the file system takes hard links: set as the file is made, so no
// process ended at any moment leaves it behind, and never lifted, since the text takes its name as a
// second name (CloseAndReplace). Elsewhere (FAT, exFAT) it is made again at once without it and marked,
// a mark that can be lifted for the rename. Only the handle knows its volume, so the first try is always
// made with the removal on close, and the name given back by closing it.
std::FILE* CreateNew(const std::string& path, int& error, Vanishing& vanishing) {
  // DELETE lets the file be marked, renamed and linked through this handle; FILE_SHARE_DELETE lets the
  // control handler remove the file by name (which only marks it while it is open).
  const std::wstring callPath = FileCallPath(path);
  const auto create = [&](DWORD flags) {
    return CreateFileW(callPath.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                       CREATE_NEW, FILE_ATTRIBUTE_NORMAL | flags, nullptr);
  };
  HANDLE handle = create(FILE_FLAG_DELETE_ON_CLOSE);
  vanishing = Vanishing::Always;
  if (handle != INVALID_HANDLE_VALUE && !FileSystemTakesHardLinks(handle)) {
    CloseHandle(handle);
    handle = create(0);
    vanishing = Vanishing::ByName;
    // A file system that refuses the mark too gets the file as before: removed by name, by the
    // destructor or the handler.
    if (handle != INVALID_HANDLE_VALUE && MarkForDeletion(handle, true)) vanishing = Vanishing::WhileMarked;
  }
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
    if (vanishing == Vanishing::ByName) DeleteFileW(callPath.c_str());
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
  SetFileInformationByHandle(HandleOf(stream), FileBasicInfo, &basic, sizeof basic);
  return entry;
}

int FlushToDisk(std::FILE* stream) {
  if (std::fflush(stream) != 0) return ERROR_WRITE_FAULT;
  return FlushFileBuffers(HandleOf(stream)) ? 0 : static_cast<int>(GetLastError());
}

int FlushFolderOf(const std::string&) { return 0; }

PlaceResult CloseAndReplace(std::FILE* stream, const std::string& from, const std::string& to, bool sync,
                            Vanishing vanishing) {
  PlaceResult result;
  if (std::fflush(stream) != 0) {
    std::fclose(stream);
    result.error = ERROR_WRITE_FAULT;
    result.closeFailed = true;
    return result;
  }
  const HANDLE handle = HandleOf(stream);
  const std::wstring target = FileCallPath(to);
  bool markLost = false;
  if (vanishing == Vanishing::Always) {
    // The text takes its name as a second name of the file, replacing what stands there in one step;
    // the temporary name, removed on close, goes as the stream closes below. Killed before the link,
    // the process leaves nothing; after it, the whole text under its name.
    result.error = static_cast<int>(Patiently(target, [&] { return LinkOpenFile(handle, target, true); }));
  } else {
    result.error = static_cast<int>(RenameOver(handle, target, vanishing == Vanishing::WhileMarked, markLost));
  }
  if (result.error == 0 && sync) {
    // In place of MOVEFILE_WRITE_THROUGH, which only a move through another handle could ask for: the
    // file is flushed, which has the file system write what changed of it, its new entry in the
    // folder's journal among it (NTFS), before this returns.
    if (!FlushFileBuffers(handle)) result.error = static_cast<int>(GetLastError());
  }
  // Every byte went out with the flush above, so closing after the rename cannot shorten the text.
  std::fclose(stream);
  // The caller takes a marked file to vanish: where the mark could not be given back, it goes by name.
  if (markLost && result.error != 0) DeleteFileW(FileCallPath(from).c_str());
  return result;
}

}  // namespace temporary_file
