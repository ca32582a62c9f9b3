#include "jobs/folder_read_ahead.h"

#include <algorithm>
#include <new>
#include <system_error>
#include <utility>

struct FolderReadAhead::Pending {
  enum class State { Asked, Reading, Read };
  std::string folder;
  State state = State::Asked;
  FolderRead read;
};

FolderRead ReadFolder(const std::string& folder, bool sortByName) {
  FolderRead read;
  FolderEnumeration listing(folder);
  read.open = listing.IsOpen();
  if (!read.open) {
    read.openError = listing.OpenError();
    return read;
  }
  read.identity = listing.Identity();
  FolderEntry entry;
  while (listing.Next(entry)) {
    if (entry.name == "." || entry.name == "..") continue;
    read.entries.push_back(std::move(entry));
    entry = FolderEntry();
  }
  if (sortByName) {
    // std::string compares its chars as unsigned: bytewise.
    std::sort(read.entries.begin(), read.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  }
  return read;
}

FolderReadAhead::FolderReadAhead(unsigned helpers, bool sortByName) : sortByName_(sortByName) {
  try {
    helpers_.reserve(helpers);
    for (unsigned i = 0; i < helpers; ++i) helpers_.emplace_back([this] { Help(); });
  } catch (const std::system_error&) {
    // Fewer helpers: the walk reads what none of them began.
  } catch (const std::bad_alloc&) {
  }
}

FolderReadAhead::~FolderReadAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    closing_ = true;
  }
  changed_.notify_all();
  helpers_.clear();
}

std::shared_ptr<FolderReadAhead::Pending> FolderReadAhead::Ask(std::string folder) {
  auto pending = std::make_shared<Pending>();
  pending->folder = std::move(folder);
  if (helpers_.empty()) return pending;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(pending);
  }
  changed_.notify_one();
  return pending;
}

FolderRead FolderReadAhead::Take(const std::shared_ptr<Pending>& pending) {
  std::unique_lock<std::mutex> lock(mutex_);
  changed_.wait(lock, [&] { return pending->state != Pending::State::Reading; });
  if (pending->state == Pending::State::Read) return std::move(pending->read);
  pending->state = Pending::State::Reading;  // a helper that comes to it passes it over
  lock.unlock();
  return ReadFolder(pending->folder, sortByName_);
}

void FolderReadAhead::Help() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
    if (closing_) return;
    std::shared_ptr<Pending> pending = std::move(queue_.front());
    queue_.pop_front();
    if (pending->state != Pending::State::Asked) continue;
    pending->state = Pending::State::Reading;
    lock.unlock();
    std::optional<FolderRead> read;
    try {
      read.emplace(ReadFolder(pending->folder, sortByName_));
    } catch (...) {
      // No memory here: left for the walk, which reads it itself and meets the shortage on its own thread.
    }
    lock.lock();
    if (read) {
      pending->read = std::move(*read);
      pending->state = Pending::State::Read;
    } else {
      pending->state = Pending::State::Asked;
    }
    changed_.notify_all();
  }
}
