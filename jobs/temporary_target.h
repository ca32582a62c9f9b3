// A text file written beside its target and put in place only when whole: unnamed while written where
// the platform allows it and the target's name is free, else under a temporary name.
#ifndef PAGEWISP_JOBS_TEMPORARY_TARGET_H
#define PAGEWISP_JOBS_TEMPORARY_TARGET_H

#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/path_kind.h"
#include "base/temporary_file.h"

// ".NAME.XXXXXX.part" in the folder of target: hidden, and never a name a book converts into.
std::string TemporaryNameFor(const std::string& target, std::uint64_t salt);

// True when fileName has the form TemporaryNameFor gives: a temporary file of some run, such as one
// left behind by a run that was killed. Never a book.
bool HasTemporaryNameForm(std::string_view fileName);

// What became of putting a temporary file in place.
struct CommitResult {
  int error = 0;             // 0, or why closing or renaming failed (errno; GetLastError() on Windows)
  bool closeFailed = false;  // error came from writing the last of the text, not from the rename
  // Set (IsSpecialKind) when the target's name was found to lead to a FIFO, a socket or a device: the
  // text was not put there, and that entry is left as it is.
  PathEntry refused;
  bool Done() const { return error == 0 && !IsSpecialKind(refused.kind); }
};

// How a temporary target is made.
enum class TemporaryKind {
  Named,  // ".NAME.XXXXXX.part", renamed over the target
  // An unnamed file in the target's folder, linked in under the target's name, which nothing holds
  // when the text is begun: one change of the folder's entries instead of two, and a run that is
  // killed leaves no name behind. Where the platform or the file system has no such files it is
  // Named; where the name is taken by the time the text is whole, the file takes a temporary name
  // then and replaces what stands there, as Named does.
  UnnamedWhereFree,
};

class TemporaryTarget {
public:
  // Creates a fresh temporary file beside target (never one that exists); see error().
  explicit TemporaryTarget(std::string target, TemporaryKind kind = TemporaryKind::Named);
  // Removes the temporary file unless it was committed.
  ~TemporaryTarget();
  TemporaryTarget(const TemporaryTarget&) = delete;
  TemporaryTarget& operator=(const TemporaryTarget&) = delete;

  // 0 when the file is open; else why it could not be created (errno; GetLastError() on Windows).
  int error() const { return error_; }
  // With an error: every slot of the interrupt cleanup table was taken, so no file was created.
  bool cleanupTableFull() const { return cleanupTableFull_; }
  std::FILE* stream() const { return stream_; }
  // The temporary name; empty while the file is unnamed.
  const std::string& path() const { return path_; }
  bool unnamed() const { return unnamed_; }

  // Gives the file the mode and owner of the text it replaces (or a new text's mode), closes it and
  // renames it over the target, unless the target's name leads to a FIFO, a socket or a device. On
  // failure the temporary file is removed by the destructor. With sync the text is on the disk
  // before the rename, and the rename once this returns.
  CommitResult Commit(bool sync = false);

private:
  // Gives a stream just made its buffer.
  void Buffer();
  // Registers and creates a fresh temporary name; false with error_ set when that fails.
  bool CreateNamed();
  // Links the file in under the target's name without looking at it first, where the file is unnamed
  // or vanishes Always. Empty when that name was taken meanwhile: nothing was changed.
  std::optional<CommitResult> LinkWhereFree(bool sync);
  // Links the unnamed file in under the target's name. Empty when that name was taken: the file then
  // has a temporary name (or error_ says why it could not get one) and Commit goes on as for Named.
  std::optional<CommitResult> CommitUnnamed(bool sync);

  // Given to the stream: the C library would ask the file's block size for a buffer of its own, one
  // more system call for every text.
  static constexpr std::size_t kBufferSize = 8192;
  std::unique_ptr<char[]> buffer_;
  std::string target_;
  std::string path_;
  std::FILE* stream_ = nullptr;
  int slot_ = -1;  // in the interrupt cleanup table
  int error_ = 0;
  bool cleanupTableFull_ = false;
  bool committed_ = false;
  bool unnamed_ = false;
  // Named, the target's name was free when the text was begun, and the file vanishes Always: Commit
  // links it in as an unnamed file, replacing nothing, and looks at the name only if it was taken.
  bool linksWhereFree_ = false;
  // Unless ByName, the named file is removed by the system as it is closed (CreateNew): nothing to
  // remove by name.
  temporary_file::Vanishing vanishing_ = temporary_file::Vanishing::ByName;
};

#endif
