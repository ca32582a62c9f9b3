#include "engine/file_platform.h"

#include <sys/stat.h>
#include <sys/types.h>

namespace engine_detail {

bool SeekFromStart(std::FILE* stream, std::uint64_t position) noexcept {
  if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

std::int64_t RegularFileSize(std::FILE* stream) noexcept {
  struct stat info {};
  if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool IsSameFile(std::FILE* stream, const char* path) noexcept {
  struct stat open {};
  struct stat named {};
  if (fstat(fileno(stream), &open) != 0 || stat(path, &named) != 0) return false;
  return open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace engine_detail
