/*
 * Creates folders and keeps a growing list of failures, which then answers for paths at or below a
 * failed folder. Make consults that list before each attempt and adds to it, so FailureFor knows
 * only what earlier Make calls found.
 */
#include "cli/target_folders.h"

#include "base/file_system.h"
#include "base/path_rules.h"
#include "base/temporary_file.h"

const FolderFailure* TargetFolders::Below(const std::string& path) const {
  for (const FolderFailure& failure : failures_) {
    const std::string prefix = JoinPath(failure.folder, "");
    if (path == failure.folder || path.compare(0, prefix.size(), prefix) == 0) return &failure;
  }
  return nullptr;
}

std::vector<FolderFailure> TargetFolders::Make(const std::vector<std::string>& folders, bool sync) {
  // Earlier failures stay listed but are not returned again: with two present and one added, only
  // the third goes back.
  const std::size_t before = failures_.size();
  for (const std::string& folder : folders) {
    if (Below(folder) != nullptr) continue;
    FolderFailure failure;
    failure.folder = folder;
    std::vector<std::string> made;
    failure.systemError = CreateFolders(folder, failure.failedAt, &made);
    for (const std::string& madeFolder : made) {
      // Stops at the first error, so failedAt and systemError keep describing that one.
      if (!sync || failure.systemError != 0) break;
      // A folder whose entry cannot be made durable fails as one that could not be made.
      if (const int error = temporary_file::FlushFolderOf(madeFolder); error != 0) {
        failure.failedAt = madeFolder;
        failure.systemError = error;
      }
    }
    if (failure.systemError != 0) failures_.push_back(std::move(failure));
  }
  return {failures_.begin() + static_cast<std::ptrdiff_t>(before), failures_.end()};
}

const FolderFailure* TargetFolders::FailureFor(const std::string& target) const { return Below(target); }
