#include "engine/file_platform.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

#include <cstdio>

#include "base/long_path_win.h"

namespace engine_detail {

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

}  // namespace engine_detail
