#include "jobs/directory_job.h"

#include <utility>

#include "jobs/failure_message.h"
#include "jobs/folder_walk.h"
#include "jobs/job_run.h"
#include "jobs/path_rules.h"

namespace {

// Every file found is handed to the converter, also FIFOs, sockets and devices (which it refuses at
// once, so the run stops there with its message, as for any file that is no book).
class FileCollector : public WalkObserver {
public:
  explicit FileCollector(std::vector<std::string>& files) : files_(files) {}
  void OnFile(const std::string& path) override { files_.push_back(path); }
  void OnOtherEntry(const std::string& path) override { files_.push_back(path); }

private:
  std::vector<std::string>& files_;
};

}  // namespace

void CollectFiles(std::string folder, std::vector<std::string>& files) {
  // Links to folders are followed, as the platform's directory attribute would have it; each folder is
  // still listed once, so neither a loop of links nor two links to one folder lists a file twice.
  FileCollector collector(files);
  WalkFolder(folder, WalkOptions{/*sortByName=*/false, /*followLinks=*/true}, collector);
}

int ConvertDirectory(const std::string& sourceFolder, const std::string& targetFolder, MessageSink& sink,
                     JobProgress* progress) {
  // Listed whole before the first conversion, so text files written into the source tree stay out of this run.
  std::vector<std::string> files;
  CollectFiles(sourceFolder, files);
  std::vector<std::string> wanted;
  wanted.reserve(files.size());
  for (const std::string& path : files) wanted.push_back(JoinPath(targetFolder, MakeTextFileName(FileNameOf(path))));
  // Books of one name from different folders (or a.ebk beside a.ebk2) would otherwise write one text
  // file in the flat target folder, each replacing the one before: ConvertBooks numbers the later ones.
  // A failed book is named by its full path.
  return ConvertBooks(std::move(files), wanted, &SpacedFailureMessage, sink, progress);
}
