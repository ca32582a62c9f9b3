#include "jobs/temporary_target.h"

#include "base/path_rules.h"
#include "base/temporary_file.h"
#include "jobs/interrupt_cleanup.h"

namespace {

// A name near the file system's limit of 255 bytes would be too long with the marks around it. Only
// uniqueness matters, so a long name is cut after an ASCII byte, never inside a character of UTF-8 or
// of a double-byte code page.
std::string ShortenedName(const std::string& name) {
  constexpr std::size_t kKept = 64;
  if (name.size() <= kKept) return name;
  std::size_t cut = kKept;
  while (cut > 0 && static_cast<unsigned char>(name[cut - 1]) >= 0x80) --cut;
  return cut > 0 ? name.substr(0, cut) : std::string("text");
}

}  // namespace

std::string TemporaryNameFor(const std::string& target, std::uint64_t salt) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  // splitmix64: neighbouring salts give unrelated letters.
  std::uint64_t x = salt + 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  x ^= x >> 31;
  std::string letters;
  for (int i = 0; i < 6; ++i, x /= 36) letters += kLetters[x % 36];
  const std::string name = FileNameOf(target);
  std::string path = target.substr(0, target.size() - name.size());
  path.append(".").append(ShortenedName(name)).append(".").append(letters).append(".part");
  return path;
}

bool HasTemporaryNameForm(std::string_view fileName) {
  constexpr std::string_view kEnd = ".part";
  constexpr std::size_t kLetters = 6;
  // "." NAME "." LETTERS ".part", NAME not empty.
  if (fileName.size() < 1 + 1 + 1 + kLetters + kEnd.size() || fileName.front() != '.') return false;
  if (fileName.substr(fileName.size() - kEnd.size()) != kEnd) return false;
  const std::string_view letters = fileName.substr(fileName.size() - kEnd.size() - kLetters, kLetters);
  for (const char c : letters) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return fileName[fileName.size() - kEnd.size() - kLetters - 1] == '.';
}

TemporaryTarget::TemporaryTarget(std::string target, TemporaryKind kind) : target_(std::move(target)) {
  if (kind == TemporaryKind::UnnamedWhereFree) {
    int error = 0;
    stream_ = temporary_file::CreateUnnamed(ParentFolder(target_), error);
    // Whatever kept it from being made (no such files here, or a reason the named file meets too),
    // the named file is made instead and tells its own error.
    if (stream_ != nullptr) {
      unnamed_ = true;
      Buffer();
      return;
    }
  }
  if (!CreateNamed()) return;
  Buffer();
  // Where the system removes the named file as it closes, it can be linked in as an unnamed one is.
  linksWhereFree_ = kind == TemporaryKind::UnnamedWhereFree && vanishing_ == temporary_file::Vanishing::Always;
}

void TemporaryTarget::Buffer() {
  buffer_ = std::make_unique<char[]>(kBufferSize);
  std::setvbuf(stream_, buffer_.get(), _IOFBF, kBufferSize);
}

bool TemporaryTarget::CreateNamed() {
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = TemporaryNameFor(target_, temporary_file::NextSalt());
    // Creating and registering is one step for an interrupt: it finds either no file or a registered one.
    InterruptHold hold;
    slot_ = RegisterTemporaryFile(path_.c_str());
    if (slot_ < 0) {
      cleanupTableFull_ = slot_ == kCleanupTableFull;
      error_ = cleanupTableFull_ ? temporary_file::NoStream() : temporary_file::NameTooLong();
      slot_ = -1;
      return false;
    }
    stream_ = temporary_file::CreateNew(path_, error_, vanishing_);
    if (stream_ != nullptr) {
      error_ = 0;
      return true;
    }
    ReleaseTemporaryFile(slot_);
    slot_ = -1;
    if (!temporary_file::AlreadyExists(error_)) return false;
  }
  return false;
}

TemporaryTarget::~TemporaryTarget() {
  // An unnamed file vanishes as it is closed, and so does a named one marked for it.
  if (stream_ != nullptr) std::fclose(stream_);
  if (slot_ >= 0) {
    InterruptHold hold;
    if (!committed_ && vanishing_ == temporary_file::Vanishing::ByName) temporary_file::Remove(path_);
    ReleaseTemporaryFile(slot_);
  }
}

std::optional<CommitResult> TemporaryTarget::LinkWhereFree(bool sync) {
  CommitResult result;
  // The name was free when the text was begun, so the file gets a new text's mode; what stands there
  // now is never looked at, as the link neither follows nor replaces it.
  temporary_file::GiveNewFileMode(stream_);
  const int flushed = sync                        ? temporary_file::FlushToDisk(stream_)
                      : std::fflush(stream_) == 0 ? 0
                                                  : temporary_file::CloseFailure();
  if (flushed != 0) {
    result.error = flushed;
    result.closeFailed = true;
    return result;
  }
  InterruptHold hold;
  result.error = temporary_file::LinkUnnamed(stream_, target_);
  if (result.error != 0) {
    if (temporary_file::AlreadyExists(result.error)) return std::nullopt;
    return result;
  }
  // Its data went out before the link; what closing says can only be the file system's late word.
  std::FILE* stream = stream_;
  stream_ = nullptr;
  unnamed_ = false;
  if (std::fclose(stream) != 0) {
    result.error = temporary_file::CloseFailure();
    result.closeFailed = true;
    temporary_file::Remove(target_);
    return result;
  }
  committed_ = true;
  if (slot_ >= 0) {
    ReleaseTemporaryFile(slot_);
    slot_ = -1;
  }
  if (sync) result.error = temporary_file::FlushFolderOf(target_);
  return result;
}

std::optional<CommitResult> TemporaryTarget::CommitUnnamed(bool sync) {
  CommitResult result;
  if (std::optional<CommitResult> linked = LinkWhereFree(sync)) return linked;
  // Someone made the name meanwhile: the text replaces it as a named file would, so it takes a
  // temporary name first, which an interrupt removes.
  for (int attempt = 0; attempt < 100; ++attempt) {
    path_ = TemporaryNameFor(target_, temporary_file::NextSalt());
    InterruptHold hold;
    slot_ = RegisterTemporaryFile(path_.c_str());
    if (slot_ < 0) {
      slot_ = -1;
      result.error = temporary_file::NameTooLong();
      return result;
    }
    result.error = temporary_file::LinkUnnamed(stream_, path_);
    if (result.error == 0) {
      unnamed_ = false;
      return std::nullopt;
    }
    ReleaseTemporaryFile(slot_);
    slot_ = -1;
    if (!temporary_file::AlreadyExists(result.error)) return result;
  }
  return result;
}

CommitResult TemporaryTarget::Commit(bool sync) {
  if (unnamed_) {
    if (std::optional<CommitResult> linked = CommitUnnamed(sync)) return *linked;
  } else if (linksWhereFree_ && !sync) {
    // Windows flushes a new name to the disk only through the file renamed or linked, after the
    // step (CloseAndReplace): a text to be synced takes that way.
    if (std::optional<CommitResult> linked = LinkWhereFree(sync)) return *linked;
  }
  CommitResult result;
  std::FILE* stream = stream_;
  stream_ = nullptr;
  if (stream == nullptr) {
    result.error = temporary_file::NoStream();
    return result;
  }
  // The mode and owner go onto the open file before its data reaches the disk, so --sync covers them.
  result.refused = temporary_file::TakeOverTarget(stream, target_);
  if (!IsSpecialKind(result.refused.kind)) result.refused = {};
  if (sync && result.Done()) {
    if (const int error = temporary_file::FlushToDisk(stream); error != 0) {
      std::fclose(stream);
      result.error = error;
      result.closeFailed = true;
      return result;
    }
  }
  if (!result.Done()) {
    std::fclose(stream);
    return result;
  }
  InterruptHold hold;
  const temporary_file::PlaceResult placed =
      temporary_file::CloseAndReplace(stream, path_, target_, sync, vanishing_);
  result.error = placed.error;
  result.closeFailed = placed.closeFailed;
  if (result.error != 0) return result;
  committed_ = true;
  ReleaseTemporaryFile(slot_);
  slot_ = -1;
  return result;
}
