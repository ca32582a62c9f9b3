// A text file written under a temporary name beside its target and put in place only when whole.
#ifndef PAGEWISP_JOBS_TEMPORARY_TARGET_H
#define PAGEWISP_JOBS_TEMPORARY_TARGET_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "base/path_kind.h"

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

class TemporaryTarget {
public:
  // Creates a fresh temporary file beside target (never one that exists); see error().
  explicit TemporaryTarget(std::string target);
  // Removes the temporary file unless it was committed.
  ~TemporaryTarget();
  TemporaryTarget(const TemporaryTarget&) = delete;
  TemporaryTarget& operator=(const TemporaryTarget&) = delete;

  // 0 when the file is open; else why it could not be created (errno; GetLastError() on Windows).
  int error() const { return error_; }
  // With an error: every slot of the interrupt cleanup table was taken, so no file was created.
  bool cleanupTableFull() const { return cleanupTableFull_; }
  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }

  // Gives the file the mode and owner of the text it replaces (or a new text's mode), closes it and
  // renames it over the target, unless the target's name leads to a FIFO, a socket or a device. On
  // failure the temporary file is removed by the destructor. With sync the text is on the disk
  // before the rename, and the rename once this returns.
  CommitResult Commit(bool sync = false);

private:
  std::string target_;
  std::string path_;
  std::FILE* stream_ = nullptr;
  int slot_ = -1;  // in the interrupt cleanup table
  int error_ = 0;
  bool cleanupTableFull_ = false;
  bool committed_ = false;
};

#endif
