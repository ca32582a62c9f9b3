#include "base/temporary_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/path_rules.h"

namespace temporary_file {

std::uint64_t NextSalt() {
  static std::atomic<std::uint64_t> counter{0};
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return now ^ (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter.fetch_add(1) << 20);
}

std::FILE* CreateNew(const std::string& path, int& error) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    error = errno;
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, "wb");
  if (stream == nullptr) {
    error = errno;
    ::close(fd);
    ::unlink(path.c_str());
  }
  return stream;
}

bool AlreadyExists(int error) { return error == EEXIST; }
int NameTooLong() { return ENAMETOOLONG; }
int CloseFailure() { return errno != 0 ? errno : EIO; }
int NoStream() { return EBADF; }
void Remove(const std::string& path) { ::unlink(path.c_str()); }
int Replace(const std::string& from, const std::string& to) {
  // The text that replaces a file keeps what the user gave that file: its owner and group where this
  // process may give them (root; a user may give a group of their own), then its permission bits (a
  // change of owner clears set-id bits, so they come last). A new text keeps the umask's mode.
  struct stat replaced {};
  if (::stat(to.c_str(), &replaced) == 0 && S_ISREG(replaced.st_mode)) {
    if (::chown(from.c_str(), replaced.st_uid, replaced.st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::chown(from.c_str(), static_cast<uid_t>(-1), replaced.st_gid);
    }
    ::chmod(from.c_str(), replaced.st_mode & 07777);
  }
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}


int FlushToDisk(std::FILE* stream) {
  if (std::fflush(stream) != 0) return errno != 0 ? errno : EIO;
  return ::fsync(::fileno(stream)) == 0 ? 0 : errno;
}

int FlushFolderOf(const std::string& path) {
  const std::string parent = ParentFolder(path);
  const char* folder = !parent.empty() ? parent.c_str() : !path.empty() && path[0] == '/' ? "/" : ".";
  const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

int ReplaceDurably(const std::string& from, const std::string& to) {
  if (const int error = Replace(from, to); error != 0) return error;
  return FlushFolderOf(to);
}

}  // namespace temporary_file
