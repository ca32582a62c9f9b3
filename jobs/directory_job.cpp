#include "jobs/directory_job.h"

#include <algorithm>
#include <optional>

#include "engine/converter.h"
#include "jobs/batch.h"
#include "jobs/failure_message.h"
#include "jobs/folder_enumeration.h"
#include "jobs/path_rules.h"

namespace {

// The folders between the top of the walk and the one being listed. A folder met again on this chain
// is a loop of links: entering it would only list the same files once more, without end.
using DescentChain = std::vector<FolderIdentity>;

void CollectInto(const std::string& folder, std::vector<std::string>& files, DescentChain& chain) {
  FolderEnumeration listing(folder);
  if (!listing.IsOpen()) return;
  const std::optional<FolderIdentity> identity = listing.Identity();
  if (identity) {
    if (std::find(chain.begin(), chain.end(), *identity) != chain.end()) return;
    chain.push_back(*identity);
  }
  FolderEntry entry;
  while (listing.Next(entry)) {
    if (entry.isFolder) {
      if (entry.name == "." || entry.name == "..") continue;
      // Descend at once, so the subfolder's files stand in the list where the subfolder was met.
      CollectInto(JoinPath(folder, entry.name), files, chain);
    } else {
      files.push_back(JoinPath(folder, entry.name));
    }
  }
  if (identity) chain.pop_back();
}

class DirectoryFailureReporter : public BatchObserver {
public:
  DirectoryFailureReporter(MessageSink& sink, JobProgress* progress) : sink_(sink), progress_(progress) {}
  bool BeforeItem(std::size_t index, std::size_t total, const BatchItem&) override {
    if (progress_ != nullptr) progress_->BeforeBook(index, total);
    return true;
  }
  void AfterItem(std::size_t, std::size_t, const BatchItem& item, ConvertResult result) override {
    if (result != CONVERT_OK) sink_.ShowMessage(SpacedFailureMessage(item.source));
  }

private:
  MessageSink& sink_;
  JobProgress* progress_;
};

}  // namespace

void CollectFiles(std::string folder, std::vector<std::string>& files) {
  // An empty text names no folder (on Windows it would reach the root of the current drive).
  if (folder.empty()) return;
  DescentChain chain;
  CollectInto(folder, files, chain);
}

int ConvertDirectory(const std::string& strSource, const std::string& strTarget, MessageSink& sink,
                     JobProgress* progress) {
  // Listed whole before the first conversion, so text files written into the source tree stay out of this run.
  std::vector<std::string> files;
  CollectFiles(strSource, files);
  std::vector<BatchItem> items;
  items.reserve(files.size());
  for (std::string& path : files) {
    std::string target = JoinPath(strTarget, MakeTextFileName(FileNameOf(path)));
    items.push_back(BatchItem{std::move(path), std::move(target)});
  }
  DirectoryFailureReporter reporter(sink, progress);
  return RunBatch(items, BatchPolicy::StopAtFirstFailure, BookConverter{}, &reporter).firstFailure;
}
