#include "jobs/directory_job.h"

#include <utility>

#include "base/path_rules.h"
#include "jobs/desktop_run.h"
#include "jobs/failure_message.h"

void CollectFiles(std::string folder, std::vector<std::string>& files) {
  RunObserver nobody;
  BookRun run(RunOptions{}, nobody);
  std::vector<std::string> found = run.ListFiles(folder);
  files.insert(files.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

int ConvertDirectory(const std::string& sourceFolder, const std::string& targetFolder, MessageSink& sink,
                     JobProgress* progress) {
  // A failed book is named by its full path.
  DesktopRun run(&SpacedFailureMessage, sink, progress);
  // Listed whole before the first conversion, so text files written into the source tree stay out of this run.
  std::vector<std::string> files = run.ListFiles(sourceFolder);
  std::vector<RunBook> books;
  books.reserve(files.size());
  // Books of one name from different folders (or a.ebk beside a.ebk2) would otherwise write one text
  // file in the flat target folder, each replacing the one before: the run numbers the later ones.
  for (std::string& path : files) {
    std::string target = JoinPath(targetFolder, MakeTextFileName(FileNameOf(path)));
    books.push_back(RunBook{std::move(path), std::move(target)});
  }
  return run.Convert(std::move(books));
}
