#include "jobs/directory_job.h"

#include <utility>

#include "base/path_rules.h"
#include "jobs/failure_message.h"
#include "jobs/folder_walk.h"

namespace {

// Everything found is listed, also FIFOs, sockets and devices.
class FileCollector : public WalkObserver {
public:
  explicit FileCollector(RunObserver& observer) : observer_(observer) {}
  void OnFile(const std::string& path) override { Add(path); }
  void OnOtherEntry(const std::string& path) override { Add(path); }
  bool Stopped() override { return observer_.StopRequested(); }

  std::vector<std::string> files;

private:
  void Add(const std::string& path) {
    files.push_back(path);
    observer_.Listed(files.size());
  }

  RunObserver& observer_;
};

}  // namespace

std::vector<std::string> ListFilesBelow(const std::string& folder, RunObserver& observer) {
  FileCollector collector(observer);
  WalkFolder(folder, WalkOptions{/*sortByName=*/false, /*followLinks=*/true, /*passOver=*/{}}, collector);
  return std::move(collector.files);
}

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
