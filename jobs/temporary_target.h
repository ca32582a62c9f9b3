// A text file written under a temporary name beside its target and put in place only when whole.
#ifndef PAGEWISP_JOBS_TEMPORARY_TARGET_H
#define PAGEWISP_JOBS_TEMPORARY_TARGET_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

// ".NAME.XXXXXX.part" in the folder of target: hidden, and never a name a book converts into.
std::string TemporaryNameFor(const std::string& target, std::uint64_t salt);

// True when fileName has the form TemporaryNameFor gives: a temporary file of some run, such as one
// left behind by a run that was killed. Never a book.
bool HasTemporaryNameForm(std::string_view fileName);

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
  std::FILE* stream() const { return stream_; }
  const std::string& path() const { return path_; }

  // Closes the file and renames it over the target. 0, or why the close or the rename failed
  // (the temporary file is then removed by the destructor). closeFailed says which. With toDisk the
  // text is on the disk before the rename, and the rename once this returns.
  int Commit(bool& closeFailed, bool toDisk = false);

private:
  std::string target_;
  std::string path_;
  std::FILE* stream_ = nullptr;
  int slot_ = -1;  // in the interrupt cleanup table
  int error_ = 0;
  bool committed_ = false;
};

#endif
