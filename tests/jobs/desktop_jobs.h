// The desktop's two jobs run as its run object runs them (ui/conversion_run.h), with a record of the
// messages the user would read in place of the message boxes.
#ifndef PAGEWISP_TESTS_JOBS_DESKTOP_JOBS_H
#define PAGEWISP_TESTS_JOBS_DESKTOP_JOBS_H

#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "jobs/book_run.h"
#include "jobs/desktop_job.h"
#include "jobs/book_selection.h"
#include "jobs/directory_job.h"
#include "jobs/file_list_job.h"

// Keeps every message a run shows, in order, instead of showing it. A test that needs to act when a
// book starts overrides Starting.
class RecordingSink : public RunObserver {
public:
  void Delivered(std::size_t index, const RunBook&, const BookOutcome& outcome) override {
    if (const std::string* message = job_.MessageAfter(index, outcome)) messages.push_back(*message);
  }
  // Converts job as the desktop does: 0 or the first failure's code.
  int Convert(DesktopJob job) {
    job_ = std::move(job);
    return BookRun(DesktopRunOptions(workers), *this).Run(job_.books).firstFailure;
  }
  // The books of the last job, with the targets the run gave them.
  const std::vector<RunBook>& Books() const { return job_.books; }

  std::vector<std::string> messages;
  unsigned workers = DesktopWorkers();  // books converted at once, as on the user's machine

private:
  DesktopJob job_;
};

// The file-mode job on the dialog's state: selectedPaths is emptied.
inline int ConvertPick(int selectedCount, std::vector<std::string>& selectedPaths, const std::string& sourceText,
                       const std::string& targetText, RecordingSink& sink) {
  return sink.Convert(SelectedFilesJob(selectedCount, selectedPaths, sourceText, targetText));
}

// The directory-mode job: the whole tree listed first, then converted; a folder that could not be
// listed fails the run after the books listed before it.
inline int ConvertFolder(const std::string& sourceFolder, const std::string& targetFolder, RecordingSink& sink) {
  FolderListing listing = ListFilesBelow(sourceFolder, sink);
  const int result = sink.Convert(DirectoryJob(std::move(listing.files), targetFolder));
  return EndDirectoryRun(result, listing.unlistableFolder, sink,
                         [&sink](const std::string& message) { sink.messages.push_back(message); });
}

// Appends every file below folder, as the directory job lists it; returns the folder that could not
// be listed, where the listing ended (empty when none).
inline std::string ListFolder(const std::string& folder, std::vector<std::string>& files) {
  RunObserver nobody;
  FolderListing found = ListFilesBelow(folder, nobody);
  files.insert(files.end(), std::make_move_iterator(found.files.begin()), std::make_move_iterator(found.files.end()));
  return found.unlistableFolder;
}

#endif
