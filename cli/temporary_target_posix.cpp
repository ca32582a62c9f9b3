/*
 * Writes land in an exclusively created file beside the target until Commit closes it and renames
 * it over the target. A registered slot covers the file from before its creation until it is
 * renamed or unlinked, and the destructor does the unlinking when Commit did not succeed.
 */
#include "cli/temporary_target.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "cli/interrupt_cleanup.h"

namespace {

std::uint64_t NextSalt() {
  static std::atomic<std::uint64_t> counter{0};
  const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  // The process id starts at bit 40 and the counter at bit 20, so equal clock readings in two
  // processes or threads still give different salts.
  return now ^ (static_cast<std::uint64_t>(::getpid()) << 40) ^ (counter.fetch_add(1) << 20);
}

}  // namespace

TemporaryTarget::TemporaryTarget(std::string target) : target_(std::move(target)) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = TemporaryNameFor(target_, NextSalt());
    // Creating and registering is one step for an interrupt: it finds either no file or a registered one.
    InterruptHold hold;
    slot_ = RegisterTemporaryFile(path_.c_str());
    if (slot_ < 0) {
      error_ = ENAMETOOLONG;
      return;
    }
    // O_EXCL refuses a name that exists, even as a symbolic link, so no other file is overwritten.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      error_ = errno;
      ReleaseTemporaryFile(slot_);
      slot_ = -1;
      if (error_ == EEXIST) continue;
      return;
    }
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
      error_ = errno;
      ::close(fd);
      ::unlink(path_.c_str());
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
    if (!committed_) ::unlink(path_.c_str());
    ReleaseTemporaryFile(slot_);
  }
}

int TemporaryTarget::Commit(bool& closeFailed) {
  closeFailed = false;
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (stream == nullptr) return EBADF;
  if (std::fclose(stream) != 0) {
    closeFailed = true;
    // Never 0, which the caller would take for success.
    return errno != 0 ? errno : EIO;
  }
  InterruptHold hold;
  if (::rename(path_.c_str(), target_.c_str()) != 0) return errno;
  committed_ = true;
  ReleaseTemporaryFile(slot_);
  // Keeps the destructor from releasing the slot again.
  slot_ = -1;
  return 0;
}
