#include "jobs/file_list_job.h"

#include <string_view>
#include <utility>

#include "base/file_system.h"
#include "base/path_rules.h"
#include "jobs/desktop_run.h"
#include "jobs/failure_message.h"

namespace {

// A listed book is named by its file name alone.
std::string ListFailureMessage(std::string_view source) { return TightFailureMessage(FileNameOf(source)); }

// The message names the text as the user sees it, trailing blank and all.
std::string TypedFailureMessage(std::string_view sourceText) { return SpacedFailureMessage(FileNameOf(sourceText)); }

int ConvertTypedPair(const std::string& sourceText, const std::string& targetText, MessageSink& sink,
                     JobProgress* progress) {
  RunBook book{AsOpenedByFileLayer(sourceText), AsOpenedByFileLayer(targetText)};
  // The target field is the user's word, as -o FILE is on the command line.
  book.targetNamed = true;
  DesktopRun run(&TypedFailureMessage, sink, progress);
  return run.Convert({std::move(book)}, {sourceText});
}

// selectedPaths is given up: the caller empties it after the run anyway.
int ConvertListed(std::vector<std::string>& selectedPaths, MessageSink& sink, JobProgress* progress) {
  std::vector<RunBook> books;
  books.reserve(selectedPaths.size());
  for (std::string& path : selectedPaths) {
    std::string target = MakeTextFileName(path);
    books.push_back(RunBook{std::move(path), std::move(target)});
  }
  // a.ebk and a.ebk2 picked together both want a.txt: the run gives the later one a.txt's next free number.
  DesktopRun run(&ListFailureMessage, sink, progress);
  return run.Convert(std::move(books));
}

// The list is emptied after every run, also when a message sink throws.
class EmptiedOnExit {
public:
  explicit EmptiedOnExit(std::vector<std::string>& list) : list_(list) {}
  ~EmptiedOnExit() { std::vector<std::string>().swap(list_); }
  EmptiedOnExit(const EmptiedOnExit&) = delete;
  EmptiedOnExit& operator=(const EmptiedOnExit&) = delete;

private:
  std::vector<std::string>& list_;
};

}  // namespace

int ConvertSelectedFiles(int selectedCount, std::vector<std::string>& selectedPaths,
                         const std::string& sourceText, const std::string& targetText, MessageSink& sink,
                         JobProgress* progress) {
  // A count of 0 means nothing was picked yet, so the texts were typed: they are one file to convert,
  // not an empty list to report as a success.
  const bool typedPair = selectedCount == 0 || selectedCount == 1;
  const EmptiedOnExit emptied(selectedPaths);
  return typedPair ? ConvertTypedPair(sourceText, targetText, sink, progress)
                   : ConvertListed(selectedPaths, sink, progress);
}
