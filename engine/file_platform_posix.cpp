/*
 * Opens output files and writes two byte ranges with one gathered call where possible, leaving the
 * reason for a failure in errno.
 */
#include "engine/file_platform.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

namespace engine_detail {

std::FILE* CreateForWriting(const char* path) noexcept { return std::fopen(path, "wb"); }

void ClearSystemError() noexcept { errno = 0; }

int LastSystemError() noexcept { return errno; }

std::size_t WriteBoth(std::FILE* stream, const unsigned char* first, std::size_t firstLength,
                      const unsigned char* second, std::size_t secondLength) noexcept {
  iovec pieces[2] = {{const_cast<unsigned char*>(first), firstLength}, {const_cast<unsigned char*>(second), secondLength}};
  // Writing to the descriptor bypasses the stream's buffer, so bytes still buffered there would
  // land after these.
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
      // A zero return sets no errno, so one is supplied for LastSystemError.
      if (wrote == 0) errno = EIO;
      return done;
    }
    done += static_cast<std::size_t>(wrote);
    // If 12 bytes of lengths 10 and 5 were written, the next call starts 2 bytes into the second
    // piece.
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

}  // namespace engine_detail
