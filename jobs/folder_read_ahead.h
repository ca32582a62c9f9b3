// Folder listings read ahead of a walk on a few helper threads: a walk over many folders finds each
// one's entries read by the time it gets there, while it still meets them in its own order.
#ifndef PAGEWISP_JOBS_FOLDER_READ_AHEAD_H
#define PAGEWISP_JOBS_FOLDER_READ_AHEAD_H

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/folder_enumeration.h"
#include "base/joining_thread.h"

// One folder's listing, read whole: "." and ".." left out, sorted bytewise when asked.
struct FolderRead {
  bool open = false;
  int openError = 0;  // with !open: errno, or GetLastError() on Windows
  std::optional<FolderIdentity> identity;
  std::vector<FolderEntry> entries;
};

FolderRead ReadFolder(const std::string& folder, bool sortByName);

class FolderReadAhead {
public:
  struct Pending;

  // helpers: the threads that read ahead (fewer when the system gives fewer; none reads nothing ahead).
  FolderReadAhead(unsigned helpers, bool sortByName);
  ~FolderReadAhead();  // what was asked and not taken is dropped; the helpers end after the folder in hand
  FolderReadAhead(const FolderReadAhead&) = delete;
  FolderReadAhead& operator=(const FolderReadAhead&) = delete;

  // Asks for folder to be read ahead, in the order asked.
  std::shared_ptr<Pending> Ask(std::string folder);
  // What was asked: read by a helper (waited for while one reads it), or here when none began it yet,
  // so the walk never waits for the folders asked before it.
  FolderRead Take(const std::shared_ptr<Pending>& pending);

private:
  void Help();

  bool sortByName_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<Pending>> queue_;
  bool closing_ = false;
  std::vector<JoiningThread> helpers_;  // last: joined first, while the rest still lives
};

#endif
