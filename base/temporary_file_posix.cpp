#include "base/temporary_file.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "base/path_rules.h"

namespace temporary_file {
namespace {

// Linux tells the umask in /proc/self/status ("Umask:\t0022") without changing it.
std::optional<mode_t> UmaskFromStatus() {
  const int fd = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char text[8192];
  std::size_t length = 0;
  while (length < sizeof text - 1) {
    const ssize_t got = ::read(fd, text + length, sizeof text - 1 - length);
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  ::close(fd);
  text[length] = '\0';
  const char* line = std::strstr(text, "\nUmask:");
  if (line == nullptr) return std::nullopt;
  mode_t mask = 0;
  const char* digit = line + std::strlen("\nUmask:");
  while (*digit == ' ' || *digit == '\t') ++digit;
  if (*digit < '0' || *digit > '7') return std::nullopt;
  for (; *digit >= '0' && *digit <= '7'; ++digit) mask = static_cast<mode_t>(mask * 8 + (*digit - '0'));
  return mask & 0777;
}

mode_t Umask() {
  static const mode_t mask = [] {
    if (const std::optional<mode_t> told = UmaskFromStatus()) return *told;
    // Elsewhere it is read by setting it. For that moment it is stricter than any umask, so a file
    // another thread creates meanwhile is only the more private.
    const mode_t previous = ::umask(077);
    ::umask(previous);
    return previous;
  }();
  return mask;
}

}  // namespace

void ReadUmask() { Umask(); }

std::uint64_t NextSalt() {
  static std::atomic<std::uint64_t> counter{0};
  // Asked once: it is a system call per temporary file otherwise, and only uniqueness matters here
  // (a child that forks off keeps the clock and the counter apart, and a taken name is tried again).
  static const auto pid = static_cast<std::uint64_t>(::getpid());
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  return now ^ (pid << 40) ^ (counter.fetch_add(1) << 20);
}

std::FILE* CreateNew(const std::string& path, int& error, Vanishing& vanishing) {
  vanishing = Vanishing::ByName;  // a name stays until it is removed; the unnamed file is the way that vanishes here
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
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

std::FILE* CreateUnnamed(const std::string& folder, int& error) {
#if defined(__linux__) && defined(O_TMPFILE)
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = errno;  // EOPNOTSUPP, EISDIR or EINVAL where the file system (or kernel) has none
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, "wb");
  if (stream == nullptr) {
    error = errno;
    ::close(fd);
  }
  return stream;
#else
  (void)folder;
  error = EOPNOTSUPP;
  return nullptr;
#endif
}

int LinkUnnamed(std::FILE* stream, const std::string& path) {
#if defined(__linux__) && defined(O_TMPFILE)
  // Linking the descriptor itself needs CAP_DAC_READ_SEARCH; without it the system says ENOENT, and
  // the descriptor's entry in /proc, followed, links the same file. Which of the two works is asked
  // once: it does not change while the process lives.
  static std::atomic<bool> byDescriptor{true};
  const int fd = ::fileno(stream);
  if (byDescriptor.load(std::memory_order_relaxed)) {
    if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return errno;
  }
  char proc[40];
  std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, proc, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
    byDescriptor.store(false, std::memory_order_relaxed);
    return 0;
  }
  return errno;
#else
  (void)stream;
  (void)path;
  return EOPNOTSUPP;
#endif
}

void GiveNewFileMode(std::FILE* stream) { ::fchmod(::fileno(stream), 0666 & ~Umask()); }
int NameTooLong() { return ENAMETOOLONG; }
int CloseFailure() { return errno != 0 ? errno : EIO; }
int NoStream() { return EBADF; }
void Remove(const std::string& path) { ::unlink(path.c_str()); }
PathEntry TakeOverTarget(std::FILE* stream, const std::string& to) {
  // One look at the target, whose answer decides both what it is and what the text keeps of it: no
  // second lookup that another user could answer differently in between.
  PathEntry entry;
  struct stat found {};
  if (::lstat(to.c_str(), &found) == 0) {
    entry.link = S_ISLNK(found.st_mode);
    if (!entry.link || ::stat(to.c_str(), &found) == 0) entry.kind = PathKindOfMode(found.st_mode);
  }
  const int fd = ::fileno(stream);
  if (entry.kind == PathKind::RegularFile) {
    // The text that replaces a file keeps what the user gave that file: its owner and group where this
    // process may give them (root; a user may give a group of their own), then its permission bits (a
    // change of owner clears set-id bits, so they come last). All of it on the descriptor: the
    // temporary file's name may lead elsewhere by now in a folder other users may write.
    if (::fchown(fd, found.st_uid, found.st_gid) != 0) {
      [[maybe_unused]] const int ignored = ::fchown(fd, static_cast<uid_t>(-1), found.st_gid);
    }
    ::fchmod(fd, found.st_mode & 07777);
  } else if (entry.kind == PathKind::Missing) {
    ::fchmod(fd, 0666 & ~Umask());
  }
  return entry;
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

PlaceResult CloseAndReplace(std::FILE* stream, const std::string& from, const std::string& to, bool sync,
                            Vanishing) {
  PlaceResult result;
  // Closed first: a close that fails (a quota met late, a network file system) means the text is not
  // whole, and a text that is not whole never takes the name.
  if (std::fclose(stream) != 0) {
    result.error = CloseFailure();
    result.closeFailed = true;
    return result;
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    result.error = errno;
    return result;
  }
  if (sync) result.error = FlushFolderOf(to);
  return result;
}

}  // namespace temporary_file
