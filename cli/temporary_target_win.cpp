/*
 * The text is collected in a new file next to the target, opened as a Win32 handle and then
 * wrapped in a C stream, and Commit moves it over the target. Errors are kept as Windows codes
 * throughout. Until the move succeeds the slot stays registered, and the destructor deletes the
 * file.
 */
#include "cli/temporary_target.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

#include "cli/interrupt_cleanup.h"

namespace {

std::uint64_t NextSalt() {
  static std::atomic<std::uint64_t> counter{0};
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  return static_cast<std::uint64_t>(now.QuadPart) ^ (static_cast<std::uint64_t>(GetCurrentProcessId()) << 40) ^
         (counter.fetch_add(1) << 20);
}

}  // namespace

TemporaryTarget::TemporaryTarget(std::string target) : target_(std::move(target)) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = TemporaryNameFor(target_, NextSalt());
    InterruptHold hold;
    slot_ = RegisterTemporaryFile(path_.c_str());
    if (slot_ < 0) {
      error_ = ERROR_FILENAME_EXCED_RANGE;
      return;
    }
    // FILE_SHARE_DELETE lets the control handler remove the file while a worker still writes it.
    HANDLE handle = CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      error_ = static_cast<int>(GetLastError());
      ReleaseTemporaryFile(slot_);
      slot_ = -1;
      if (error_ == ERROR_FILE_EXISTS || error_ == ERROR_ALREADY_EXISTS) continue;
      return;
    }
    // On success the descriptor owns the handle and the stream then owns the descriptor, so each
    // failure below closes just the outermost owner.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    stream_ = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (stream_ == nullptr) {
      // The C runtime reports its failures through errno, not GetLastError, so a fixed Windows
      // code stands in.
      error_ = ERROR_TOO_MANY_OPEN_FILES;
      if (fd >= 0) {
        _close(fd);
      } else {
        CloseHandle(handle);
      }
      DeleteFileA(path_.c_str());
      ReleaseTemporaryFile(slot_);
      slot_ = -1;
      return;
    }
    error_ = 0;
    return;
  }
}

TemporaryTarget::~TemporaryTarget() {
  if (stream_ != nullptr) std::fclose(stream_);
  if (slot_ >= 0) {
    InterruptHold hold;
    if (!committed_) DeleteFileA(path_.c_str());
    ReleaseTemporaryFile(slot_);
  }
}

int TemporaryTarget::Commit(bool& closeFailed) {
  closeFailed = false;
  std::FILE* stream = stream_;
  // Cleared before closing, as a stream must not be closed twice, even when fclose fails.
  stream_ = nullptr;
  if (stream == nullptr) return ERROR_INVALID_HANDLE;
  if (std::fclose(stream) != 0) {
    closeFailed = true;
    return ERROR_WRITE_FAULT;
  }
  InterruptHold hold;
  // Without this flag the move fails when the target already exists.
  if (!MoveFileExA(path_.c_str(), target_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    return static_cast<int>(GetLastError());
  }
  committed_ = true;
  ReleaseTemporaryFile(slot_);
  slot_ = -1;
  return 0;
}
