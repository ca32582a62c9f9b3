#include "jobs/directory_job.h"

#include <utility>

#include "base/path_rules.h"
#include "jobs/failure_message.h"

DesktopJob DirectoryJob(std::vector<std::string> files, const std::string& targetFolder) {
  DesktopJob job;
  job.books.reserve(files.size());
  job.failureMessages.reserve(files.size());
  // Books of one name from different folders (or a.ebk beside a.ebk2) would otherwise write one text
  // file in the flat target folder, each replacing the one before: the run numbers the later ones.
  for (std::string& path : files) {
    job.failureMessages.push_back(FailureMessage(path));
    std::string target = FlatTextTarget(targetFolder, path);
    job.books.push_back(RunBook{std::move(path), std::move(target)});
  }
  return job;
}

int EndDirectoryRun(int booksResult, const std::string& unlistableFolder, RunObserver& observer,
                    const std::function<void(const std::string& utf8Message)>& show) {
  if (booksResult != 0 || unlistableFolder.empty() || observer.StopRequested()) return booksResult;
  // The words of a failed book's message: the user is to look at what it names.
  show(FailureMessage(unlistableFolder));
  return CONVERT_ERR_OPEN_SOURCE;
}
