#include "engine/file_platform.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace engine_detail {
namespace {

std::FILE* Refuse(SourceOpenFailure* failure, int fd, int error) {
  if (fd >= 0) close(fd);
  if (error != 0) {
    failure->systemError = error;
  } else {
    failure->notRegularFile = true;
  }
  return nullptr;
}

FileStamp StampOfInfo(const struct stat& info) {
  return {static_cast<std::int64_t>(info.st_size),
          static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

}  // namespace

std::FILE* CreateForWriting(const char* path) noexcept { return std::fopen(path, "wb"); }

std::FILE* OpenRegularFileForReading(const char* path, SourceOpenFailure* failure,
                                     std::optional<FileStamp>* stamp) noexcept {
  *failure = {};
  struct stat info {};
  // Looked at before opening as well: opening a FIFO releases a writer that waits for a reader,
  // and opening some devices acts on them. A socket cannot be opened at all.
  if (stat(path, &info) == 0 && !S_ISREG(info.st_mode)) return Refuse(failure, -1, 0);
  // Without O_NONBLOCK, opening a FIFO that turned up since waits for a writer.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return Refuse(failure, -1, errno);
  if (fstat(fd, &info) != 0) return Refuse(failure, fd, errno);
  if (!S_ISREG(info.st_mode)) return Refuse(failure, fd, 0);
#ifndef __linux__
  // Linux reads a regular file alike with O_NONBLOCK or without; elsewhere it may not, so it goes.
  const int flags = fcntl(fd, F_GETFL);
  if (flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) return Refuse(failure, fd, errno);
#endif
  std::FILE* stream = fdopen(fd, "rb");
  if (!stream) return Refuse(failure, fd, errno);
  if (stamp != nullptr) *stamp = StampOfInfo(info);
  return stream;
}

void ClearSystemError() noexcept { errno = 0; }

int LastSystemError() noexcept { return errno; }

std::size_t WriteBoth(std::FILE* stream, const unsigned char* first, std::size_t firstLength,
                      const unsigned char* second, std::size_t secondLength) noexcept {
  iovec pieces[2] = {{const_cast<unsigned char*>(first), firstLength}, {const_cast<unsigned char*>(second), secondLength}};
  const int fd = fileno(stream);
  std::size_t done = 0;
  iovec* at = pieces;
  int left = 2;
  while (left > 0) {
    if (at->iov_len == 0) {
      ++at;
      --left;
      continue;
    }
    const ssize_t wrote = ::writev(fd, at, left);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      if (wrote == 0) errno = EIO;
      return done;
    }
    done += static_cast<std::size_t>(wrote);
    for (auto n = static_cast<std::size_t>(wrote); n > 0;) {
      const std::size_t taken = n < at->iov_len ? n : at->iov_len;
      at->iov_base = static_cast<unsigned char*>(at->iov_base) + taken;
      at->iov_len -= taken;
      n -= taken;
      if (at->iov_len == 0 && n > 0) {
        ++at;
        --left;
      }
    }
  }
  return done;
}

bool SeekFromStart(std::FILE* stream, std::uint64_t position) noexcept {
  if (position > static_cast<std::uint64_t>(INT64_MAX)) return false;
  return fseeko(stream, static_cast<off_t>(position), SEEK_SET) == 0;
}

ReadAtResult ReadAt(std::FILE* stream, std::uint64_t position, unsigned char* into, std::size_t length) noexcept {
  // The engine's streams are unbuffered, so reading past the stream leaves nothing of it stale.
  const int fd = fileno(stream);
  while (length > 0) {
    if (position > static_cast<std::uint64_t>(INT64_MAX)) return ReadAtResult::FileEnded;
    const ssize_t got = pread(fd, into, length, static_cast<off_t>(position));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return ReadAtResult::SystemError;
    if (got == 0) return ReadAtResult::FileEnded;
    into += got;
    position += static_cast<std::uint64_t>(got);
    length -= static_cast<std::size_t>(got);
  }
  return ReadAtResult::Whole;
}

std::int64_t RegularFileSize(std::FILE* stream) noexcept {
  struct stat info {};
  if (fstat(fileno(stream), &info) != 0 || !S_ISREG(info.st_mode)) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

bool StampOf(std::FILE* stream, FileStamp* stamp) noexcept {
  struct stat info {};
  if (fstat(fileno(stream), &info) != 0) return false;
  *stamp = StampOfInfo(info);
  return true;
}

}  // namespace engine_detail
