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
