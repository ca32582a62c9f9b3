#include "jobs/file_list_job.h"

#include <utility>

#include "base/file_system.h"
#include "base/path_rules.h"
#include "jobs/failure_message.h"
#include "jobs/run_targets.h"

namespace {

// Each book wants the text beside it; the run gives a later one of two that want one text the next
// free number (a.ebk and a.ebk2 picked together both want a.txt).
std::vector<RunBook> BooksBeside(const std::vector<std::string>& paths) {
  std::vector<RunBook> books;
  books.reserve(paths.size());
  for (const std::string& path : paths) books.push_back(RunBook{path, MakeTextFileName(path)});
  return books;
}

DesktopJob TypedPair(const std::string& sourceText, const std::string& targetText) {
  DesktopJob job;
  job.failureMessages.push_back(TypedBookFailureMessage(sourceText));
  RunBook book{AsOpenedByFileLayer(sourceText), AsOpenedByFileLayer(targetText)};
  // The target field is the user's word, as -o FILE is on the command line.
  book.targetNamed = true;
  job.books.push_back(std::move(book));
  return job;
}

DesktopJob Picked(const std::vector<std::string>& paths) {
  DesktopJob job;
  job.failureMessages.reserve(paths.size());
  for (const std::string& path : paths) job.failureMessages.push_back(PickedBookFailureMessage(path));
  job.books = BooksBeside(paths);
  return job;
}

}  // namespace

DesktopJob SelectedFilesJob(int selectedCount, std::vector<std::string>& selectedPaths, const std::string& sourceText,
                            const std::string& targetText) {
  // A count of 0 means nothing was picked yet, so the texts were typed: they are one file to convert,
  // not an empty list to report as a success.
  const bool typedPair = selectedCount == 0 || selectedCount == 1;
  DesktopJob job = typedPair ? TypedPair(sourceText, targetText) : Picked(selectedPaths);
  std::vector<std::string>().swap(selectedPaths);
  return job;
}

std::vector<std::string> PickedTexts(const std::vector<std::string>& paths) {
  std::vector<RunBook> books = BooksBeside(paths);
  AssignTargets(books);
  std::vector<std::string> texts;
  texts.reserve(books.size());
  for (RunBook& book : books) texts.push_back(std::move(book.target));
  return texts;
}
