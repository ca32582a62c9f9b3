#include "engine/book_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

using engine_detail::FileStamp;
using engine_detail::SourceOpenFailure;

void Refuse(SourceOpenFailure* failure, int fd, int error) {
  if (fd >= 0) ::close(fd);
  if (error != 0) {
    failure->systemError = error;
  } else {
    failure->notRegularFile = true;
  }
}

FileStamp StampOfInfo(const struct stat& info) {
  return {static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

}  // namespace

BookFile BookFile::Open(const char* path, SourceOpenFailure* failure, std::optional<FileStamp>* stamp) noexcept {
  *failure = {};
  struct stat info {};
  // Looked at before opening as well: opening a FIFO releases a writer that waits for a reader,
  // and opening some devices acts on them. A socket cannot be opened at all.
  if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
    Refuse(failure, -1, 0);
    return {};
  }
  // Without O_NONBLOCK, opening a FIFO that turned up since waits for a writer.
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    Refuse(failure, -1, errno);
    return {};
  }
  if (::fstat(fd, &info) != 0) {
    Refuse(failure, fd, errno);
    return {};
  }
  if (!S_ISREG(info.st_mode)) {
    Refuse(failure, fd, 0);
    return {};
  }
#ifndef __linux__
  // Linux reads a regular file alike with O_NONBLOCK or without; elsewhere it may not, so it goes.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
    Refuse(failure, fd, errno);
    return {};
  }
#endif
  BookFile book(fd);
  book.sizeAtOpen_ = static_cast<std::int64_t>(info.st_size);
  if (stamp != nullptr) *stamp = StampOfInfo(info);
  return book;
}

void BookFile::Close() noexcept {
  if (handle_ != kNoHandle) ::close(static_cast<int>(handle_));
  handle_ = kNoHandle;
}

std::int64_t BookFile::ReadFromFile(std::uint64_t position, unsigned char* into, std::size_t length) const noexcept {
  for (;;) {
    const ssize_t got = ::pread(static_cast<int>(handle_), into, length, static_cast<off_t>(position));
    if (got < 0 && errno == EINTR) continue;
    return got;
  }
}

std::int64_t BookFile::Size() const noexcept {
  struct stat info {};
  if (!IsOpen() || ::fstat(static_cast<int>(handle_), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool BookFile::Stamp(FileStamp* stamp) const noexcept {
  struct stat info {};
  if (!IsOpen() || ::fstat(static_cast<int>(handle_), &info) != 0) return false;
  *stamp = StampOfInfo(info);
  return true;
}

std::optional<FileIdentity> BookFile::Identity() const noexcept {
  struct stat info {};
  if (!IsOpen() || ::fstat(static_cast<int>(handle_), &info) != 0) return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}
